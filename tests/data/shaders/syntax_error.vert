#version 450 core
// Test vertex stage that does not compile.
void main() { gl_Position = vec4(1.0) }
