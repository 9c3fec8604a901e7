// Linked into every test program: before its tests run, the program drops the caller's settings of
// this system (a project or saved folder, a web service, a CA file, ...), any proxy, which curl
// would send the tests' loopback traffic through, and the Lua interpreter's start-up settings (the
// chat server the tests start is a Lua program). A test that needs one of them sets it itself, so
// every run sees the same environment whoever starts it.
#include <cstdlib>
#include <initializer_list>

namespace
{
	struct FCallerEnvironment
	{
		FCallerEnvironment()
		{
			for (const char* Name : {"VORNIC_PROJECT_DIR", "VORNIC_SAVED_DIR", "VORNIC_TEMP_DIR", "VORNIC_REST_API_HOST",
					 "VORNIC_REST_API_PORT", "VORNIC_REST_API_WRITE_LOG", "VORNIC_HTTP_CA_FILE", "VORNIC_THROW_STRENGTH",
					 "VORNIC_ENABLE_MESSAGING_LOGGING", "OPENAI_API_KEY", "http_proxy", "https_proxy", "HTTPS_PROXY",
					 "ftp_proxy", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY", "LUA_INIT", "LUA_INIT_5_4", "LUA_PATH",
					 "LUA_PATH_5_4", "LUA_CPATH", "LUA_CPATH_5_4"})
			{
				unsetenv(Name);
			}
		}
	};
	// Before the test program's other static objects, some of which set these for themselves.
	const FCallerEnvironment GCallerEnvironment __attribute__((init_priority(101)));
}
