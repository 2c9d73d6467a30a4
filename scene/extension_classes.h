// Makes the proxy and direct-drawing node classes known by name, so that descriptions can
// create them. Called once at program start, with the other class registrations.
#pragma once

void RegisterExtensionClasses();
