// The host program's units live beside this file.
