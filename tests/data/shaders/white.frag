#version 450 core
// Test fragment stage: every fragment white.
layout(location = 0) out vec4 colour;
void main() { colour = vec4(1.0); }
