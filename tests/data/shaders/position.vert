#version 450 core
// Test vertex stage: the position at location 0, passed through unchanged.
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
