#version 450 core
// Test vertex stage that compiles with a warning: an unknown extension asked with "warn".
#extension GL_EXT_no_such_extension : warn
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
