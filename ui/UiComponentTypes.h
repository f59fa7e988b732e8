#pragma once
// Registers the shell's touch and visual components by name, so scene documents and object
// templates can name them. Safe to call more than once. Main thread.
void RegisterUiComponentTypes();
