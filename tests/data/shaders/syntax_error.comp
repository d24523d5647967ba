#version 450 core
// Test compute stage that does not compile.
layout(local_size_x = 1) in;
void main() { int a = }
