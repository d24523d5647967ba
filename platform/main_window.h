// The one window of the program, shared with the camera's input queries.
#pragma once

struct GLFWwindow;

// Set once at start-up, before the first frame; never changed afterwards.
inline GLFWwindow* mainWindow = nullptr;
