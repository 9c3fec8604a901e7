#pragma once

namespace Vornic
{

// The default instance of a replaceable process-wide service: made on first use and kept for the
// whole process by this function. Installing another instance (which never deletes the one it
// replaces) so loses nothing, and going back to the default finds the same object again.
template <typename T>
T* DefaultInstance()
{
	static T* const instance = new T();
	return instance;
}

} // namespace Vornic
