// A raw HTTP/1.1 listener on 127.0.0.1 (a free port) that keeps every byte each connection brought,
// for tests that read the wire itself rather than what a server made of it. It answers as a
// keep-alive server does, framing each request by its Content-Length alone, as it stands (the way a
// server that trusts a client's framing reads it): every request is answered 200 with the
// listener's answer body, except one whose target starts with "/hold", which is never answered
// (nor is anything after it on its connection) while the listener lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace VornicTest
{
	class FWireListener
	{
	public:
		explicit FWireListener(std::string AnswerBody = "{\"status\":true}");
		~FWireListener();
		FWireListener(const FWireListener&) = delete;
		FWireListener& operator=(const FWireListener&) = delete;

		int Port() const;
		// "http://127.0.0.1:<port>".
		std::string Origin() const;
		// Origin() + Path.
		std::string Url(const std::string& Path) const;
		// The bytes each connection brought so far, in the order the connections came.
		std::vector<std::string> Connections() const;
		// Requests read whole so far (held ones and what they framed included), and those answered.
		int RequestsRead() const;
		int RequestsAnswered() const;

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};
}
