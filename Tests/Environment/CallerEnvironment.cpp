// Linked into every test program: before its tests run, the program drops the caller's settings of
// this system (a project or saved folder, a web service, a CA file, ...), the caller's proxies, and
// the Lua interpreter's start-up settings (the chat server the tests start is a Lua program). A test that needs one of them sets it itself, so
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
			// Nothing a test starts reaches past this machine: a request for another host (the web
			// service's built-in address, say) goes to a loopback port where nothing listens and
			// fails at once, without a name lookup; loopback addresses are reached directly.
			for (const char* Name : {"http_proxy", "https_proxy", "all_proxy"})
			{
				setenv(Name, "http://127.0.0.1:9", 1);
			}
			setenv("no_proxy", "localhost,127.0.0.1,::1", 1);
		}
	};
	// Before the test program's other static objects, some of which set these for themselves.
	const FCallerEnvironment GCallerEnvironment __attribute__((init_priority(101)));
}
