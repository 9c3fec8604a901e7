/*
 * Plays the web service for tests on a free loopback port: it keeps a record of the plain HTTP
 * requests it gets and answers them from what the test has set, or else from a table of ready JSON
 * bodies. An accept thread hands each connection to a session thread, which reads requests in a
 * loop, picks an answer under the shared mutex and writes it with the mutex released. A connection
 * that asks for a WebSocket leaves that loop and becomes an echo that also obeys a few text
 * commands. The test's own thread changes the same state through the setters while sessions run.
 * The destructor has a fixed order: stop flag, wake and join the accept thread, shut the sockets
 * down, wait for the sessions.
 */
#include "WebServiceStandIn.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detail/base64.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace VornicTest
{
	namespace
	{
		// HTTP header names ignore case, so "network-version" has to find "Network-Version".
		bool EqualsNoCase(const std::string& A, const std::string& B)
		{
			// The sizes are compared first because this form of std::equal reads as many
			// characters of B as A has. The casts matter too: tolower is undefined for a negative
			// char, which a byte above 127 can be.
			return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return std::tolower((unsigned char)X) == std::tolower((unsigned char)Y); });
		}

		// Asked only when a call has fallen through to the built-in table, so an answer the test
		// sets for one of these paths is given with or without the version header. The refusal
		// itself travels with HTTP status 200 and "status":false in its body.
		bool IsVersionedLobbyCall(const std::string& Path)
		{
			return Path == "/lobby/web/create" || Path == "/lobby/web/join" || Path == "/lobby/web/invitation/join";
		}

		// Pasted whole into the array of the catalog listing below, so it has to stay one complete
		// JSON object.
		const char* const Item = R"({"guid":"item-1","title":"Pump","description":"A pump","publisher":"Vornic","created_date":"2024-01-02 03:04:05","content_type":"item","thumbnail":"https://cdn/x/thumb-1.png","thumbnail_size":1200,"is_main":0,"has_360":true,"tags":["a","b"]})";

		// Success answers by "METHOD path"; a path ending in "/" matches every suffix.
		std::vector<std::pair<std::string, std::string>> BuiltIns()
		{
			// A std::string, because the entry that uses it joins it between two literals with +,
			// which needs a string on one side.
			const std::string ItemText = Item;
			// Some lists hold entries that are not objects (a bare 5 among the models, a null
			// among the notifications) and some numbers carry fractions, such as a user_id of 7.9.
			// Tidying them changes what a client under test has to cope with.
			return {
				{"POST /user/v4/login", R"({"status":true,"user_guid":"u-1","access_token":"tok-1","jabber_user":"ju","jabber_password":"jp"})"},
				{"POST /user/key/login", R"({"status":true,"user_guid":"u-2","access_token":"tok-2","jabber_user":"ju","jabber_password":"jp"})"},
				{"POST /lobby/web/guest/login", R"({"status":true,"user_guid":"u-3","access_token":"tok-3","jabber_user":"ju","jabber_password":"jp"})"},
				{"POST /user/v1/keep/me", R"({"status":true,"user_guid":"ignored","access_token":"tok-4","jabber_user":"ju","jabber_password":"jp"})"},
				{"POST /branding/display", R"({"status":true,"org_code":42,"key_expiration_date":"2030-01-01","branding_data":{"background_color":"#1E90FF","panels_color":"f80","collaboration_tab":true,"logo_image_url":"https://cdn/logo.png"}})"},
				{"POST /user/v1/register", R"({"status":true,"status_code":"S_REG"})"},
				{"PUT /user/update/password", R"({"status":true,"status_code":"S_PWD"})"},
				{"POST /user/reset/password", R"({"status":true,"status_code":"S_RST"})"},
				{"GET /user/display", R"({"status":true,"data":{"guid":"u-1","name":"Ann","email":"a@x","about":"hi","thumbnail":"p/q/face.jpg","user_id":7.9,"active_data_org":{"org_code":5,"org_name":"Org"}},"active_avatars":[{"avatar_type":"HEAD","guid":"h1","is_public":1},{"avatar_type":"left_hand","guid":"l1"}]})"},
				{"GET /avatar/display/", R"({"status":true,"public_avatars":[{"guid":"p1","is_public":0}],"user_avatars":[{"guid":"m1","is_public":1}],"active_avatars":{"guid":"m1","is_public":1}})"},
				{"GET /catalog/item/display/v1", R"({"status":true,"data":[)" + ItemText + "]}"},
				{"GET /shared/content/v1", R"({"status":true,"data":[{"guid":"s-1","content_type":"catalog","shared_from":"Bob","contact_guid":"c-9"}]})"},
				{"GET /store/shared/content", R"({"status":true,"data":[{"guid":"s-2","content_type":"item","shared_from":"Eve","contact_guid":"c-8"}]})"},
				{"PATCH /vornic/models", R"({"status":true,"data":[{"guid":"v-1","content_type":"catalog"},5]})"},
				{"GET /store/vrpackage/display/all", R"({"status":true,"data":[{"guid":"st-1","content_type":"item","video_url":"https://v","website":"https://w","platform_type":3}]})"},
				{"GET /store/purchased_vrpackages/display", R"({"status":true,"purchased_models":[{"guid":"pu-1","content_type":"item","created_date":"c","content_created_date":"cc","expiration_date":"2025-01-31 23:59:59"}]})"},
				{"GET /content/user/display/v2", R"({"status":true,"user_contents":["a"],"courses":["b"],"lessons":["c"],"shared_contents":["d"],"shared_courses":["e"],"public_models":["f"],"user_versions":["g"],"purchased_models":["h"],"store_models":["i"],"store_catalogs":["j"]})"},
				{"GET /vornic/contents/list", R"({"status":true,"user_contents":["x"],"vornic_models":["f"],"store_models":["i"],"store_catalogs":["j"]})"},
				{"POST /content/create", R"({"status":true})"},
				{"GET /item/display/", R"({"status":true,"data":{"guid":"g-1","title":"T","is_main":1,"thumbnail":"Default_Package.png"}})"},
				{"PUT /content/modify/", R"({"status":true})"},
				{"POST /content/upload/download", R"({"status":true,"aws_access_key_id":"AK","aws_secret_access_key":"SK","region":"eu","bucket_name":"bk","uploading_downloading_path":"users/u1","filename":"f.vrpackage","downloading_shared_file_path":"shared/f.vrpackage"})"},
				{"POST /content/can/download", R"({"status":true})"},
				{"POST /shared/add", R"({"status":true,"status_code":"S_SHARE"})"},
				{"PATCH /shared/delete", R"({"status":true,"status_code":"S_UNSHARE"})"},
				{"PUT /content/delete", R"({"status":true,"status_code":"S_DEL"})"},
				{"GET /user/shared/v1/", R"({"status":true,"has_permission":true,"contacts_shared_data":[{"contact_guids":"c1","contact_names":"Cy","contact_type":"Contact"},{"contact_guids":"g1","contact_names":"Grp"}]})"},
				{"POST /version/add", R"({"status":true})"},
				{"GET /version/display/", R"({"status":true,"data":[{"guid":"ver-1","editor":"Ed","content_guid":"item-1","url":"https://u"}]})"},
				{"DELETE /version/delete/", R"({"status":true,"status_code":"S_VDEL"})"},
				{"GET /public/catalog/display/", R"({"status":true,"data":{"guid":"cat-1","content":[{"guid":"k1","tags":["IS_DESKTOP"]},{"guid":"k2","tags":["is_mobile"]},{"guid":"k3"}]}})"},
				{"GET /store/catalog/contents/display/", R"({"status":true,"data":{"guid":"cat-2","content":[{"guid":"k4"}]}})"},
				{"GET /store/catalogs/display/", R"({"status":true,"data":{"guid":"cat-3","content":[{"guid":"k5"}]}})"},
				{"GET /catalog/v1/display/", R"({"status":true,"data":{"guid":"cat-4","content":[{"guid":"k6"},{"guid":"k7"}]}})"},
				{"POST /contacts/create", R"({"status":true,"status_code":"S_CONTACT"})"},
				{"POST /group/create", R"({"status":true,"status_code":"S_GROUP"})"},
				{"POST /group/modify", R"({"status":true,"status_code":"S_GMOD"})"},
				{"GET /retrieve/contacts", R"({"status":true,"data":[{"type":"Contact","name":"Cy","guid":"c1","user_guid":"u9"},{"type":"group","name":"G","guid":"g1","contacts":[{"contact_name":"Di","contact_guid":"c2","email":"d@x","user_guid":"u8"}]},7]})"},
				{"GET /user/block/display", R"({"status":true,"email":["b1@x","b2@x"]})"},
				{"POST /api/key/add", R"({"status":true,"message":"added"})"},
				{"GET /api/key/display", R"({"status":true,"message":"shown","user_api_keys":[{"api_key":"k-1","provider":"OpenAI"},{"api_key":"k-2"}]})"},
				{"DELETE /api/key/delete", R"({"status":true,"message":"removed"})"},
				{"GET /message/display", R"({"status":true,"messages":[{"sender_id":"s1","sender":"Sy","count_messages":3.9}]})"},
				{"PUT /message/display", R"({"status":true,"messages":[{"sender_id":"s1","message_text":"hello","created_date":"2024-05-01"}]})"},
				{"POST /message/send", R"({"status":true,"created_date":"2024-05-02"})"},
				{"GET /notification/display", R"({"status":true,"notifications":[{"sender_name":"N","notification_guid":"n1","queue_type":"share","created_date":"2024-01-01T10:00:00Z"},null,{"notification_guid":"n2","queue_type":"lobby_invitation","created_date":"2001-01-01 00:00:00"},{"notification_guid":"n3","queue_type":"Share","is_read":true}]})"},
				{"PUT /notification/update", R"({"status":true})"},
				{"PATCH /device/generate", R"({"status":true,"number":"0042"})"},
				{"PATCH /device/check", R"({"status":true,"user_guid":"u-5"})"},
				{"POST /device/add", R"({"status":true})"},
				{"GET /device/display", R"({"status":true,"data":[{"guid":"d1","name":"Device 1"}]})"},
				{"PATCH /device/update/", R"({"status":true})"},
				{"DELETE /device/delete/", R"({"status":true})"},
				{"GET /user/jabber/credentials", R"({"status":true,"jabber_user":"jid","jabber_password":"jpw"})"},
				// The lobby service: one lobby whose host is user 7, its session, seats and links.
				{"POST /lobby/web/create", R"({"status":true,"lobby":{"guid":"0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0","lobby_users":[{"guid":"u-1","name":"Host","status":"Joined","user_id":"7","is_host":true}]},"timestamp":"2024-05-01T10:00:00Z"})"},
				{"POST /lobby/web/join", R"({"status":true,"lobby":{"guid":"0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0","lobby_users":[{"guid":"u-1","name":"Host","status":"Joined","user_id":"7","is_host":true}]},"timestamp":"2024-05-01T10:00:00Z"})"},
				{"POST /lobby/web/invitation/join", R"({"status":true,"lobby":{"guid":"0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0","lobby_users":[{"guid":"u-1","name":"Host","status":"Joined","user_id":"7","is_host":true}]},"timestamp":"2024-05-01T10:00:00Z"})"},
				{"GET /lobby/web/seats/", R"({"status":true,"lobby_users":[{"guid":"u-1","name":"Host","status":"Joined","user_id":"7","is_host":true}]})"},
				{"POST /lobby/web/session/start", R"({"status":true,"game_session_guid":"1d2e3f40-5162-4374-8596-a7b8c9d0e1f2"})"},
				{"POST /lobby/web/session/heartbeat", R"({"status":true,"session_active":true})"},
				{"POST /lobby/web/invitation/generate", R"({"status":true,"invitation_link":"https://portal.example/invite/abc"})"},
				{"POST /lobby/create", R"({"status":true,"lobby":{"guid":"lob-1"},"timestamp":"2024-05-01T10:00:00+02:00"})"},
				{"POST /lobby/join", R"({"status":true,"lobby":{"guid":"lob-2"}})"},
				{"POST /lobby/invitation/join", R"({"status":true,"lobby":{"guid":"lob-3"},"timestamp":"bad"})"},
				{"GET /lobby/schedule/session/display/", R"({"status":true,"data":{"ref_creator":"cr","scheduled_date":"2025-06-02","from_time":"2025-06-02T09:30:00Z","to_time":"2025-06-02 10:30:00","title":"Ses","ref_content":"rc","invited_users":[{"guid":"i1"},3,{"guid":"i2"}]}})"},
				{"POST /lms/user/login", R"({"status":true,"client_auth":"","client_key":"key","client_secret_key":"sec","endpoint":"https://lrs","content_title":"CT","lms_version":2.9})"},
				{"PATCH /lms/lesson/auth/v1", R"({"status":true,"client_auth":"Basic abc","endpoint":"https://lrs2","content_title":"CT2","lms_version":3,"actor":{"name":"A"}})"},
				{"GET /lms/user/organizations/display", R"({"status":true,"data":[{"organization_guid":"o1","organization_name":"One"},{"organization_name":"NoGuid"},"x",{"organization_guid":"o2","organization_name":"Two"}]})"},
				{"GET /lms/v1/shared/lessons/display", R"({"status":true,"data":[{"org_guid":"o1","org_name":"One","courses":[{"course_guid":"co1","course_name":"Course","lessons":[{"content_guid":"le1","content_title":"L1","thumbnail_url":"t/l1.png","remaining_attempts":2.9}]}]},{"org_guid":"o1","org_name":"Again"}]})"},
				{"GET /lms/officer/lessons/display", R"({"status":true,"data":[{"course_guid":"co2","course_name":"C2","lessons":[{"content_guid":"le2","content_title":"L2"},{"content_guid":"le3","remaining_attempts":-1.5}]}]})"},
				{"GET /lms/default/lrsql/data", R"({"status":true,"default_api_key":"top","data":{"default_endpoint":"https://lrs3","default_api_key":"ak"}})"},
				{"GET /user/content/attributes/display", R"({"status":true,"data":{"value":"v-uc"}})"},
				{"GET /content/attributes/display", R"({"status":true,"data":{"value":"v-c"}})"},
				{"GET /user/attributes/display", R"({"status":true,"data":{"value":"v-u"}})"},
				{"GET /dynamic/attributes/token", R"({"status":true,"access_token":"dyn-tok","server_url":"https://dyn"})"},
			};
		}
	}

	// The first header of that name wins. An absent header and an empty one both give an empty
	// string; HasHeader tells them apart.
	std::string FWebServiceRequest::Header(const std::string& Name) const
	{
		for (const auto& [Key, Value] : Headers)
		{
			if (EqualsNoCase(Key, Name))
			{
				return Value;
			}
		}
		return {};
	}

	bool FWebServiceRequest::HasHeader(const std::string& Name) const
	{
		return std::any_of(Headers.begin(), Headers.end(), [&](const auto& Pair) { return EqualsNoCase(Pair.first, Name); });
	}

	// Needs no instance and no lock of its own: the table is never changed once it is built.
	std::string FWebServiceStandIn::BuiltInAnswer(const std::string& Method, const std::string& Path)
	{
		static const std::vector<std::pair<std::string, std::string>> Table = BuiltIns();
		const std::string Key = Method + " " + Path;
		for (const auto& [Route, Body] : Table)
		{
			// "GET /item/display/" answers "GET /item/display/g-9", while "GET /user/display"
			// answers nothing longer than itself. The first match in table order wins, so a
			// narrower route has to stand before a wider one that ends in "/".
			if (Route == Key || (Route.back() == '/' && Key.rfind(Route, 0) == 0))
			{
				return Body;
			}
		}
		// A call the table does not know still succeeds, so a mistyped path shows in Requests()
		// and not as a failed answer.
		return R"({"status":true})";
	}

	struct FWebServiceStandIn::FImpl
	{
		// Never run: the accepts, reads and writes here are the blocking kind, and the context
		// only gives the sockets their home. It stands first so that it is destroyed last, after
		// the acceptor and the sockets in Open.
		net::io_context Ioc;
		tcp::acceptor Acceptor{Ioc};
		// Written before the accept thread starts and only read afterwards, so it needs no lock.
		uint16_t BoundPort = 0;
		std::thread AcceptThread;
		// Atomic, because the accept loop tests it without the mutex.
		std::atomic<bool> bStopping{false};

		// Guards the plain fields below; the atomics are read without it. It is not held over a
		// socket read or write, so a slow client does not hold up the other sessions or the test.
		mutable std::mutex Mutex;
		std::vector<FWebServiceRequest> Recorded;
		// By "METHOD path" without the query. There is one answer for each key, and a later one
		// replaces it.
		std::map<std::string, std::pair<int, std::string>> Answers;
		// An answer given only when the request contains a certain text.
		struct FBodyAnswer
		{
			std::string Key;
			std::string Needle;
			int Status;
			std::string Body;
			// When set, the needle is looked for in this request header instead of the body.
			std::string Header;
		};
		// Searched in the order added and the first match wins. Unlike Answers, adding the same
		// key and needle again does not replace the earlier entry, which goes on answering.
		std::vector<FBodyAnswer> BodyAnswers;
		// The signed-in users' records by their access token.
		std::map<std::string, std::string> Accounts;
		// One package, served in three steps by AnswerPackage: its record, the grant that names
		// its storage path, and the archive bytes.
		struct FServedPackage
		{
			std::string Guid;
			std::string Title;
			std::string Archive;
			// Counts archive downloads that were let through; a 403 does not count.
			int Fetches = 0;
		};
		std::vector<FServedPackage> Packages;
		// Streamed answers' lengths by "METHOD path", and how much of their bodies went out.
		std::map<std::string, uint64_t> Streamed;
		// Body bytes of all streamed answers together, without their heads. ClearAnswers leaves it
		// as it is.
		std::atomic<uint64_t> StreamedOut{0};
		// 0 means that no answer for all is set; any other value outranks the other unstreamed
		// answers.
		int AllStatus = 0;
		std::string AllBody;
		// Atomic, because a session reads it after it has let go of the mutex.
		std::atomic<int> AnswerDelayMs{0};
		std::atomic<int> Answered{0};
		// Wakes the answers that wait when the stand-in goes.
		std::condition_variable Stopping;
		// Stays 0 until a WebSocket session has ended in a failed read.
		int CloseCode = 0;
		std::string Subprotocol;
		// The sockets of the sessions still running.
		std::vector<std::shared_ptr<tcp::socket>> Open;
		// Each connection is served on a thread of its own, detached (a long run makes many, and a
		// finished one keeps nothing, its socket closed); the stand-in waits for every one to end
		// before it goes.
		int RunningSessions = 0;
		// Told each time a session ends; the destructor waits on it until the count is 0.
		std::condition_variable SessionEnded;

		// Runs one connection on its own thread: request after request while the client keeps the
		// connection alive, until a read or write fails, the client asks to close, or the
		// connection turns into a stream or a WebSocket.
		void Serve(std::shared_ptr<tcp::socket> Socket)
		{
			beast::error_code Error;
			// Lives outside the loop because a read may take in the start of the next request;
			// those bytes have to be there for the next turn.
			beast::flat_buffer Buffer;
			for (;;)
			{
				// A parser serves for a single message, so each request gets a new one.
				http::request_parser<http::string_body> Parser;
				// Beast's own limit for a request body is 1 MB, and a larger upload would end the
				// connection with an error and no answer.
				Parser.body_limit(64 * 1024 * 1024);
				http::read(*Socket, Buffer, Parser, Error);
				// Also the normal way out: the client closed the connection, or the destructor
				// shut the socket down to wake this read.
				if (Error)
				{
					return;
				}
				http::request<http::string_body> Request = Parser.release();
				FWebServiceRequest Entry = Record(Request);
				// Tested before anything is recorded, so an upgrade does not appear in Requests();
				// it shows through LastSubprotocol and LastCloseCode.
				if (websocket::is_upgrade(Request))
				{
					ServeWebSocket(Socket, Request);
					return;
				}
				// Answers are looked up without the query: "/user/display?x=1" becomes
				// "/user/display". The recorded Target keeps it.
				const std::string Path = Entry.Target.substr(0, Entry.Target.find('?'));
				uint64_t StreamLength = 0;
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					const auto Found = Streamed.find(Entry.Method + " " + Path);
					// 0 can stand for "not streamed" because SetStreamedAnswer stores no length
					// below 32.
					StreamLength = Found != Streamed.end() ? Found->second : 0;
				}
				// Streaming is decided first, so it outranks even the answer for all. It also
				// skips the delay and is not counted in AnswersSent.
				if (StreamLength > 0)
				{
					{
						std::lock_guard<std::mutex> Lock(Mutex);
						Recorded.push_back(Entry);
					}
					Stream(*Socket, StreamLength);
					return;
				}
				// The answers below change only what differs from a 200 with JSON.
				int Status = 200;
				std::string Body;
				std::string ContentType = "application/json";
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					// Recorded before the answer goes out, so a test whose call has returned finds
					// that call in Requests().
					Recorded.push_back(Entry);
					const auto Found = Answers.find(Entry.Method + " " + Path);
					// Works for both kinds of conditional answer. A header that is missing is
					// searched as an empty text, so only an empty needle matches it.
					const auto ByBody = std::find_if(BodyAnswers.begin(), BodyAnswers.end(), [&](const FBodyAnswer& Each) {
						const std::string& Where = Each.Header.empty() ? Entry.Body : Entry.Header(Each.Header);
						return Each.Key == Entry.Method + " " + Path && Where.find(Each.Needle) != std::string::npos;
					});
					// From here the order of the branches is the order of rank: the answer for
					// all, conditional answers, accounts, set answers, packages, then the built-in
					// table.
					if (AllStatus != 0)
					{
						Status = AllStatus;
						Body = AllBody;
					}
					else if (ByBody != BodyAnswers.end())
					{
						Status = ByBody->Status;
						Body = ByBody->Body;
					}
					else if (Path == "/user/display" && !Accounts.empty())
					{
						// With accounts known, a user's record is given only for that user's token.
						const std::string Authorization = Entry.Header("Authorization");
						// "Bearer " is 7 characters, so "Bearer tok-1" looks up "tok-1". A missing
						// header or another scheme goes the same way as an unknown token and gets
						// 401.
						const auto Account = Authorization.rfind("Bearer ", 0) == 0 ? Accounts.find(Authorization.substr(7)) : Accounts.end();
						Status = Account != Accounts.end() ? 200 : 401;
						Body = Account != Accounts.end() ? Account->second : std::string(R"({"status":false,"status_code":"E_001001"})");
					}
					else if (Found != Answers.end())
					{
						Status = Found->second.first;
						Body = Found->second.second;
					}
					else if (!AnswerPackage(Entry, Path, Status, Body, ContentType))
					{
						// The lobby service lets nobody into a lobby without knowing its network version.
						Body = IsVersionedLobbyCall(Path) && !Entry.HasHeader("Network-Version") ? std::string(R"({"status":false,"status_code":"E_004006"})")
																								: BuiltInAnswer(Entry.Method, Path);
					}
				}
				if (const int Delay = AnswerDelayMs.load(); Delay > 0)
				{
					// The wait lets go of the mutex, so other sessions and the test carry on
					// meanwhile. The destructor ends it early, as a long delay would otherwise
					// hold up the teardown.
					std::unique_lock<std::mutex> Lock(Mutex);
					Stopping.wait_for(Lock, std::chrono::milliseconds(Delay), [this] { return bStopping.load(); });
				}
				// Counted before the write, so a client that already has its answer is sure to be
				// in the count.
				++Answered;
				http::response<http::string_body> Response{static_cast<http::status>(Status), Request.version()};
				Response.set(http::field::content_type, ContentType);
				// Repeats the client's wish; the test after the write then ends the loop for a
				// client that wanted to close.
				Response.keep_alive(Request.keep_alive());
				Response.body() = Body;
				// Sets Content-Length from the body, so it has to come after the body is in place.
				Response.prepare_payload();
				http::write(*Socket, Response, Error);
				if (Error || !Request.keep_alive())
				{
					// Closes only the sending side, which lets the client read the answer to its
					// end before it sees the connection finish. The accept thread's lambda closes
					// the socket itself.
					Socket->shutdown(tcp::socket::shutdown_send, Error);
					return;
				}
			}
		}

		// A 200 answer of Length bytes, its length stated first, written piece by piece until it is
		// whole or the reader has gone; the connection then closes.
		void Stream(tcp::socket& Socket, uint64_t Length)
		{
			// Written by hand because the length goes out before the body exists; the body is
			// never held in memory as a whole.
			const std::string Head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(Length) + "\r\nConnection: close\r\n\r\n";
			const std::string Open = R"({"status":true,"data":")";
			const std::string Close = R"("})";
			beast::error_code Error;
			net::write(Socket, net::buffer(Head), Error);
			// The filler of the JSON text. The opening is 23 bytes and the closing 2, so the
			// smallest length, 32, leaves 7 of these letters between them.
			std::string Piece(64 * 1024, 'a');
			uint64_t Sent = 0;
			while (!Error && Sent < Length)
			{
				// The last piece is cut to what is left: 100000 bytes go out as 65536 and then
				// 34464.
				const size_t Size = size_t(std::min<uint64_t>(Piece.size(), Length - Sent));
				std::string Chunk = Piece.substr(0, Size);
				// The text's opening and closing, where they fall in this piece.
				for (uint64_t At = Sent; At < Sent + Size && At < Open.size(); ++At)
				{
					Chunk[size_t(At - Sent)] = Open[size_t(At)];
				}
				// The closing may be split over two pieces. With a length of 65537 it starts at
				// byte 65535: the first piece ends in the quote, and the second is the single byte
				// "}". The subtraction cannot wrap, since lengths are at least 32.
				for (uint64_t At = std::max(Sent, Length - Close.size()); At < Sent + Size; ++At)
				{
					Chunk[size_t(At - Sent)] = Close[size_t(At - (Length - Close.size()))];
				}
				// Returns what went out even when it fails, so StreamedBytes also counts the part
				// of a piece written before the reader left.
				const size_t Written = net::write(Socket, net::buffer(Chunk), Error);
				Sent += Written;
				StreamedOut += Written;
			}
			Socket.shutdown(tcp::socket::shutdown_send, Error);
		}

		// The record, grant or archive of a served package; false when the request is for none.
		// Called with the mutex held.
		bool AnswerPackage(const FWebServiceRequest& Entry, const std::string& Path, int& OutStatus, std::string& OutBody, std::string& OutType)
		{
			for (FServedPackage& Package : Packages)
			{
				// The grant hands out this path and the download below is matched against it, so
				// both have to be made from the same text.
				const std::string Key = "shared/" + Package.Guid + ".vrpackage";
				if (Entry.Method == "GET" && Path == "/item/display/" + Package.Guid)
				{
					// Guid and title are pasted in as they are, so they must already be fit to
					// stand inside a JSON string.
					OutBody = R"({"status":true,"data":{"guid":")" + Package.Guid + R"(","title":")" + Package.Title +
						R"(","description":"","publisher":"Vornic","created_date":"2024-05-01 10:00:00","has_permission":1,"is_main":0}})";
					return true;
				}
				// Looked for with its quotes, so a request for package "ab1" is not taken for
				// package "ab".
				if (Entry.Method == "POST" && Path == "/content/upload/download" && Entry.Body.find("\"" + Package.Guid + "\"") != std::string::npos)
				{
					OutBody = std::string(R"({"status":true,"aws_access_key_id":")") + FWebServiceStandIn::PackageAccessKeyId +
						R"(","aws_secret_access_key":"standin-secret","region":"eu-test-1","bucket_name":")" + FWebServiceStandIn::PackageBucket +
						R"(","uploading_downloading_path":"users/standin","filename":")" + Package.Guid + R"(.vrpackage","downloading_shared_file_path":")" +
						Key + R"("})";
					return true;
				}
				// The bucket is the first part of the path, not part of the host name, so a
				// storage client has to address this server in path style.
				if (Entry.Method == "GET" && Path == "/" + std::string(FWebServiceStandIn::PackageBucket) + "/" + Key)
				{
					// The slash ends the key id, so a longer id that begins with the same
					// characters does not match.
					const std::string Credential = std::string("Credential=") + FWebServiceStandIn::PackageAccessKeyId + "/";
					const std::string Authorization = Entry.Header("Authorization");
					// Looks at the scheme and the key id only. The signature is not worked out, so
					// a download that succeeds here says nothing about whether its signature is
					// right.
					if (Authorization.rfind("AWS4-HMAC-SHA256 ", 0) != 0 || Authorization.find(Credential) == std::string::npos)
					{
						OutStatus = 403;
						OutType = "application/xml";
						OutBody = "<Error><Code>AccessDenied</Code></Error>";
						return true;
					}
					++Package.Fetches;
					OutType = "application/octet-stream";
					OutBody = Package.Archive;
					return true;
				}
			}
			return false;
		}

		// Copies everything out of the request, so the entry stays valid after the request is
		// gone. Headers keep their order and their repeats.
		static FWebServiceRequest Record(const http::request<http::string_body>& Request)
		{
			FWebServiceRequest Entry;
			Entry.Method = std::string(Request.method_string());
			Entry.Target = std::string(Request.target());
			Entry.Body = Request.body();
			for (const auto& Field : Request)
			{
				Entry.Headers.emplace_back(std::string(Field.name_string()), std::string(Field.value()));
			}
			return Entry;
		}

		// Echoes each message in its own kind, text or binary, except for three commands:
		// "fragment:", "binary:" and "close:". It runs on the session's thread until the
		// connection ends.
		void ServeWebSocket(std::shared_ptr<tcp::socket> Socket, const http::request<http::string_body>& Upgrade)
		{
			// Holds only a reference to the socket, which stays shared with Open so that the
			// destructor can shut it down and wake the read below.
			websocket::stream<tcp::socket&> Ws(*Socket);
			const std::string Offered = std::string(Upgrade[http::field::sec_websocket_protocol]);
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				// The whole list the client offered, or empty when it offered none; the reply
				// names just the first.
				Subprotocol = Offered;
			}
			Ws.set_option(websocket::stream_base::decorator([Offered](websocket::response_type& Response) {
				if (!Offered.empty())
				{
					// A server may choose one protocol only: of "a, b" it answers "a".
					Response.set(http::field::sec_websocket_protocol, Offered.substr(0, Offered.find(',')));
				}
			}));
			beast::error_code Error;
			// Serve has already read the upgrade request from the socket, so it is handed over
			// here instead of being read again.
			Ws.accept(Upgrade, Error);
			if (Error)
			{
				return;
			}
			for (;;)
			{
				beast::flat_buffer Buffer;
				Ws.read(Buffer, Error);
				if (Error)
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					// The code the peer sent in its close frame, or 0 when the connection ended
					// without one.
					CloseCode = Ws.reason().code;
					return;
				}
				const std::string Text = beast::buffers_to_string(Buffer.data());
				if (Text.rfind("fragment:", 0) == 0)
				{
					std::vector<std::string> Parts;
					// The length of "fragment:". "fragment:a||b" gives the parts "a", "" and "b",
					// and a command with nothing after it gives one empty part.
					size_t Pos = 9;
					for (;;)
					{
						const size_t Bar = Text.find('|', Pos);
						Parts.push_back(Text.substr(Pos, Bar == std::string::npos ? std::string::npos : Bar - Pos));
						if (Bar == std::string::npos)
						{
							break;
						}
						Pos = Bar + 1;
					}
					Ws.text(true);
					for (size_t I = 0; I < Parts.size(); ++I)
					{
						// The first argument marks the final frame, so the parts travel as
						// separate frames of a single text message that the client has to join.
						Ws.write_some(I + 1 == Parts.size(), net::buffer(Parts[I]), Error);
					}
				}
				else if (Text.rfind("binary:", 0) == 0)
				{
					Ws.binary(true);
					Ws.write(net::buffer(Text.substr(7)), Error);
				}
				else if (Text.rfind("close:", 0) == 0)
				{
					// "close:4001" closes with code 4001 and the reason "bye". This way out does
					// not touch CloseCode, so LastCloseCode keeps its earlier value.
					Ws.close(websocket::close_reason(static_cast<websocket::close_code>(std::atoi(Text.c_str() + 6)), "bye"), Error);
					return;
				}
				else
				{
					// The kind has to be set for each echo, since an earlier command may have left
					// the stream in the other one.
					Ws.text(Ws.got_text());
					Ws.write(Buffer.data(), Error);
				}
				if (Error)
				{
					return;
				}
			}
		}
	};

	// Once this returns, clients can connect: the port is listening before the accept thread runs,
	// and the system queues early connections. Opening, binding and listening throw on failure,
	// and the thread starts last, so no thread is running when they do.
	FWebServiceStandIn::FWebServiceStandIn() : Impl(std::make_unique<FImpl>())
	{
		tcp::endpoint Endpoint(net::ip::make_address("127.0.0.1"), 0);
		Impl->Acceptor.open(Endpoint.protocol());
		Impl->Acceptor.set_option(net::socket_base::reuse_address(true));
		Impl->Acceptor.bind(Endpoint);
		Impl->Acceptor.listen(64);
		Impl->BoundPort = Impl->Acceptor.local_endpoint().port();
		Impl->AcceptThread = std::thread([this] {
			for (;;)
			{
				auto Socket = std::make_shared<tcp::socket>(Impl->Ioc);
				beast::error_code Error;
				Impl->Acceptor.accept(*Socket, Error);
				// The stop flag is tested after the accept because the connection that wakes this
				// thread at the end is not a client.
				if (Error || Impl->bStopping)
				{
					return;
				}
				// Held until the session's thread has started, so the session is in Open and in
				// the count before it can reach its own ending, which takes the same mutex.
				std::lock_guard<std::mutex> Lock(Impl->Mutex);
				Impl->Open.push_back(Socket);
				++Impl->RunningSessions;
				std::thread([this, Socket]() mutable {
					Impl->Serve(Socket);
					// The socket's last use here goes before the count says the session ended.
					std::lock_guard<std::mutex> Ended(Impl->Mutex);
					// In a normal ending the session closes its socket and takes it out of Open.
					// While stopping it leaves both to the destructor, which closes the sockets
					// after the wait.
					if (!Impl->bStopping)
					{
						beast::error_code Ignored;
						Socket->close(Ignored);
						Impl->Open.erase(std::remove(Impl->Open.begin(), Impl->Open.end(), Socket), Impl->Open.end());
					}
					// Without this the lambda could hold the last reference and release the socket
					// after the io_context is gone.
					Socket.reset();
					--Impl->RunningSessions;
					Impl->SessionEnded.notify_all();
				}).detach();
			}
		});
	}

	FWebServiceStandIn::~FWebServiceStandIn()
	{
		// Has to be set before the waking connection is made; otherwise the accept thread would
		// serve that connection as a client and block in accept again, and the join would not
		// return.
		Impl->bStopping = true;
		beast::error_code Ignored;
		// Wake the accept call with a connection of our own, then close everything.
		{
			tcp::socket Wake(Impl->Ioc);
			Wake.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), Impl->BoundPort), Ignored);
		}
		// Once joined, no new session can start, so Open and RunningSessions can only settle from
		// here on.
		Impl->AcceptThread.join();
		Impl->Acceptor.close(Ignored);
		// Shutting a socket down wakes its session; it is closed only once no session uses it.
		std::unique_lock<std::mutex> Lock(Impl->Mutex);
		// Sent with the mutex held, so a delayed answer that found the flag unset a moment ago is
		// already waiting and does not miss it.
		Impl->Stopping.notify_all();
		for (auto& Socket : Impl->Open)
		{
			Socket->shutdown(tcp::socket::shutdown_both, Ignored);
		}
		// The wait gives up the mutex, which each session needs in order to count itself out.
		Impl->SessionEnded.wait(Lock, [this] { return Impl->RunningSessions == 0; });
		for (auto& Socket : Impl->Open)
		{
			Socket->close(Ignored);
		}
	}

	uint16_t FWebServiceStandIn::Port() const { return Impl->BoundPort; }
	std::string FWebServiceStandIn::Origin() const { return "http://127.0.0.1:" + std::to_string(Impl->BoundPort); }
	// The path is only a form: an upgrade is accepted on any path.
	std::string FWebServiceStandIn::WebSocketUrl() const { return "ws://127.0.0.1:" + std::to_string(Impl->BoundPort) + "/ws"; }

	// Path is matched exactly and without a query; a trailing "/" does not match longer paths
	// here, as it does in the built-in table.
	void FWebServiceStandIn::SetAnswer(const std::string& Method, const std::string& Path, int Status, const std::string& Body)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->Answers[Method + " " + Path] = {Status, Body};
	}

	void FWebServiceStandIn::SetAnswerWhenBodyHas(const std::string& Method, const std::string& Path, const std::string& Needle, int Status, const std::string& Body)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->BodyAnswers.push_back({Method + " " + Path, Needle, Status, Body, std::string()});
	}

	void FWebServiceStandIn::SetAnswerWhenHeaderHas(const std::string& Method, const std::string& Path, const std::string& Header, const std::string& Needle,
		int Status, const std::string& Body)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		// The header's name is what sets this apart from a body condition, so an empty name would
		// make the needle be looked for in the body.
		Impl->BodyAnswers.push_back({Method + " " + Path, Needle, Status, Body, Header});
	}

	// The first account changes "/user/display" for every caller: from then on an unknown token
	// gets 401, and an answer from SetAnswer for that path is no longer reached. The texts are
	// pasted into JSON as they are.
	void FWebServiceStandIn::AddAccount(const std::string& Token, const std::string& Guid, const std::string& Name, const std::string& Email, long long UserId)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->Accounts[Token] = R"({"status":true,"data":{"guid":")" + Guid + R"(","name":")" + Name + R"(","email":")" + Email + R"(","user_id":)" +
			std::to_string(UserId) + "}}";
	}

	void FWebServiceStandIn::SetStreamedAnswer(const std::string& Method, const std::string& Path, uint64_t TotalBytes)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		// Shorter than its opening and closing, the text could not be JSON: it is made that long.
		Impl->Streamed[Method + " " + Path] = std::max<uint64_t>(TotalBytes, 32);
	}

	uint64_t FWebServiceStandIn::StreamedBytes() const
	{
		return Impl->StreamedOut.load();
	}

	void FWebServiceStandIn::SetAnswerForAll(int Status, const std::string& Body)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->AllStatus = Status;
		Impl->AllBody = Body;
	}

	void FWebServiceStandIn::SetAnswerDelayMilliseconds(int Milliseconds)
	{
		// A negative delay counts as none.
		Impl->AnswerDelayMs = std::max(0, Milliseconds);
	}

	int FWebServiceStandIn::AnswersSent() const
	{
		return Impl->Answered.load();
	}

	// Brings back the built-in answers. Accounts, packages, the delay, the counts and the recorded
	// requests stay.
	void FWebServiceStandIn::ClearAnswers()
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->Answers.clear();
		Impl->BodyAnswers.clear();
		Impl->Streamed.clear();
		Impl->AllStatus = 0;
		Impl->AllBody.clear();
	}

	void FWebServiceStandIn::ServePackage(const std::string& Guid, const std::string& Title, const std::string& Archive)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		// A second package with the same Guid is kept but not reached, since AnswerPackage takes
		// the first one that fits.
		Impl->Packages.push_back({Guid, Title, Archive, 0});
	}

	int FWebServiceStandIn::PackageFetches(const std::string& Guid) const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		int Fetches = 0;
		for (const FImpl::FServedPackage& Package : Impl->Packages)
		{
			Fetches += Package.Guid == Guid ? Package.Fetches : 0;
		}
		return Fetches;
	}

	std::vector<FWebServiceRequest> FWebServiceStandIn::Requests() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		// A copy made under the mutex, so the test can walk it while sessions go on recording.
		return Impl->Recorded;
	}

	void FWebServiceStandIn::ClearRequests()
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->Recorded.clear();
	}

	int FWebServiceStandIn::LastCloseCode() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->CloseCode;
	}

	std::string FWebServiceStandIn::LastSubprotocol() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->Subprotocol;
	}
}
