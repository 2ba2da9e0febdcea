#pragma once

// The package's registration procedure, called once by the IDE after loading the package.
void Register();
