// Small servers for tests, listening on 127.0.0.1 with a free port, each running on threads of
// its own until destroyed. Plain C++ so that any test can use them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VornicTest
{
	struct FRecordedHttpRequest
	{
		std::string Method;
		std::string Target;
		std::string Body;
		std::vector<std::pair<std::string, std::string>> Headers;
		// The connection it arrived on: 1 for the server's first connection, 2 for its second, ...
		int Connection = 0;

		// The first header of that name (case-insensitive), empty when absent.
		std::string Header(const std::string& Name) const;
	};

	// An HTTP/1.1 server with fixed routes:
	//   /echo                    200, body = request body, header X-Echo-Method = method
	//   /status/<code>           that status, body "status <code>"
	//   /reply/<code>/<body>...  that status with the percent-decoded body as JSON (the path may go on)
	//   /slow?ms=N               200 after N milliseconds
	//   /stream?chunks=N&ms=M    chunked body "chunk-0\n".."chunk-(N-1)\n", M ms between chunks
	//   /pieces?n=N&size=K       chunked body of N bytes ('a' + i % 26 at byte i), K bytes a chunk
	//   /range                   "0123456789" x 10; honours "Range: bytes=A-B" with 206
	//   /file?path=P[&full=1]    the local file P (percent-encoded); "Range: bytes=A-B" and
	//                            "bytes=-N" answered 206, full=1 always 200 with the whole file
	//   /redirect?to=<path>      302 to the path
	//   /bytes?n=N               N bytes of 'x'
	//   /headers?n=N             200 "headers" after N header lines "X-Line-<i>: value"
	//   /named...?cd=D&type=T    200 "named body" with Content-Disposition D and Content-Type T
	//                            (percent-decoded); the path may go on ("/named/file")
	//   anything else            404
	class FHttpTestServer
	{
	public:
		FHttpTestServer();
		~FHttpTestServer();
		FHttpTestServer(const FHttpTestServer&) = delete;
		FHttpTestServer& operator=(const FHttpTestServer&) = delete;

		uint16_t Port() const;
		// "http://127.0.0.1:<port><Path>".
		std::string Url(const std::string& Path) const;
		// Every request received so far, in arrival order.
		std::vector<FRecordedHttpRequest> Requests() const;
		// The most recent request whose target starts with Path.
		FRecordedHttpRequest LastRequest(const std::string& Path) const;

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};

	// A WebSocket server that echoes every message with its kind (text or binary). Commands sent as
	// text: "fragment:<a>|<b>|<c>" answers one text message sent as the three fragments;
	// "close:<code>" closes the connection with that code and reason "bye"; "big:<n>" answers one
	// text message of n bytes of 'x' in a single frame; "flood:<count>:<bytes>" answers that many text
	// messages of that many bytes of 'f' as fast as the connection takes them (a count of 0: until the
	// client goes away).
	class FWebSocketEchoServer
	{
	public:
		FWebSocketEchoServer();
		~FWebSocketEchoServer();
		FWebSocketEchoServer(const FWebSocketEchoServer&) = delete;
		FWebSocketEchoServer& operator=(const FWebSocketEchoServer&) = delete;

		uint16_t Port() const;
		// "ws://127.0.0.1:<port><Path>".
		std::string Url(const std::string& Path = "/") const;
		// Close code the server received from the last client that closed, 0 if none.
		int LastCloseCodeReceived() const;
		// Value of a request header of the last upgrade request, and the subprotocol offered.
		std::string LastUpgradeHeader(const std::string& Name) const;
		int ConnectionCount() const;

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};
	// A WebSocket client of plain C++ for tests that stand for a hostile machine: it connects to a
	// ws://127.0.0.1 address, sends any text as it is and keeps every text it receives (read on a
	// thread of its own) until destroyed.
	class FWebSocketTestClient
	{
	public:
		// Connects at once; Connected says whether it succeeded. Unless bReads, it reads nothing of
		// what comes (a machine whose connection stalls: what is sent to it waits at the sender).
		explicit FWebSocketTestClient(const std::string& Url, bool bReads = true);
		~FWebSocketTestClient();
		FWebSocketTestClient(const FWebSocketTestClient&) = delete;
		FWebSocketTestClient& operator=(const FWebSocketTestClient&) = delete;

		bool Connected() const;
		void Send(const std::string& Text);
		std::vector<std::string> Received() const;
		// The first text received that holds Needle, waiting up to Seconds for it; empty when none came.
		std::string WaitFor(const std::string& Needle, double Seconds) const;

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};

	// A collaboration relay for tests. Machines meet in rooms named by their hello's "room" (rooms
	// of different names, such as a lobby and its scene room, never see each other). A machine that
	// sends a text frame {"t":"hello",...} is welcomed with its own peer id (1, 2, ... in order of
	// hellos in its room), the peers welcomed before it (id, colour and the name, avatar, hands,
	// voice and uid their hellos gave) and, when there are any, "syncFrom" naming the first of
	// them; those peers learn of it by "join". A full room answers the hello with "denied". Every
	// other object frame of a welcomed machine reaches every other machine of its room with "from"
	// set to the sender's id (a "from" of the frame's own is replaced; a "chat" also carries the
	// "name" its sender's hello gave, in place of its own); a "sync" reaches only the
	// machine its "for" names. Frames that are not JSON objects are dropped; a frame over 8 MiB
	// closes its connection (1009). A machine that goes away is announced by "leave". As a real relay
	// does, each connection is read and written on its own (one machine's long frame is read, stamped
	// and written beside the others'), a frame relayed to many machines is one buffer for all of them,
	// and what comes from one machine is handled in its order, one frame at a time, by the relay's one
	// record of its rooms: every machine gets what it is sent in the order the relay handled it. With a
	// token service, a hello's "token" is checked as the real relay checks it: a token the service knows lists its machine under the token's account
	// ("uid") with "verified": true, whatever the hello said; every other machine is listed with
	// "verified": false. Without one, peers are listed with no "verified" at all. Restart drops
	// every machine and starts afresh on the same port, as a relay that went down and came back, or
	// another instance behind the same address.
	class FWebSocketRelayServer
	{
	public:
		struct FOptions
		{
			// Machines a room takes; 0: any number.
			int RoomCapacity = 0;
			// A newcomer to a room with machines in it makes the relay send the first of them
			// {"t":"syncreq","for":<newcomer>}.
			bool bSyncRequests = false;
			// The web service ("http://127.0.0.1:<port>") that tokens are checked with: GET
			// /user/display with the token as bearer, answered 200 with the account's "user_id".
			// Empty: no token is checked.
			std::string TokenService;
			// A hello whose "name" is listed here gets that peer id in its room (unless another
			// machine holds it there); every other machine gets the next id above all ids given or
			// listed.
			std::map<std::string, int> IdsByName;
			// A hello whose "name" is listed here is answered only once ReleaseHeld is called (a
			// relay slow to take that machine in); until then its machine is in no room.
			std::set<std::string> HeldNames;
			// A machine whose hello's "name" is listed here gets none of the other machines' frames
			// (only the relay's own): one that only sends, whose copies would cost the relay alone.
			std::set<std::string> DeafNames;
			// When not empty, only a machine whose hello's "name" is listed here learns of the others:
			// every other machine's welcome lists nobody and no join reaches it (a crowd that only
			// fills the listed machines' welcomes, whose own would cost the relay alone).
			std::set<std::string> ToldNames;
			// Whether the frames in and out are kept for Relayed and FrameLog (a relay that runs long
			// keeps none).
			bool bKeepFrames = true;
		};
		static constexpr size_t MaxFrameBytes = 8u * 1024 * 1024;

		FWebSocketRelayServer();
		explicit FWebSocketRelayServer(const FOptions& Options);
		~FWebSocketRelayServer();
		FWebSocketRelayServer(const FWebSocketRelayServer&) = delete;
		FWebSocketRelayServer& operator=(const FWebSocketRelayServer&) = delete;

		// "ws://127.0.0.1:<port>/ws".
		std::string Url() const;
		uint16_t Port() const;
		// The hello frames received, as sent.
		std::vector<std::string> Hellos() const;
		// Every frame relayed from a machine, as sent.
		std::vector<std::string> Relayed() const;
		// Sends the text as one text frame, as it is, to the machine of that id in the room.
		void SendAsIs(const std::string& Room, int Id, const std::string& Text);
		// Every frame in and out, "from <room>#<id> <text>" and "to <room>#<id> <text>" (texts cut
		// to 512 bytes), in order.
		std::vector<std::string> FrameLog() const;
		// Closes every connection and forgets every room and id, then goes on, on the same port,
		// with these options. Returns once the old connections are closed.
		void Restart(const FOptions& Options);
		// Welcomes the machines whose hellos HeldNames kept back, in the order they said hello.
		void ReleaseHeld();

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};
}
