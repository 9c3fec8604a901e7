// A local stand-in of the web service: an HTTP/1.1 server on 127.0.0.1 (free port) that answers
// every endpoint of the command layer with a JSON answer of the shape the client reads, records
// each request (the lobby calls that open a lobby answer E_004006 without a Network-Version header),
// offers a WebSocket endpoint at /ws and, standing for the object store as well, serves package
// archives for download.
// Plain C++ so that tests and benchmarks
// can use it without the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VornicTest
{
	struct FWebServiceRequest
	{
		std::string Method;
		std::string Target;
		std::string Body;
		std::vector<std::pair<std::string, std::string>> Headers;

		// First header of that name (case-insensitive), empty when absent; HasHeader tells apart.
		std::string Header(const std::string& Name) const;
		bool HasHeader(const std::string& Name) const;
	};

	class FWebServiceStandIn
	{
	public:
		FWebServiceStandIn();
		~FWebServiceStandIn();
		FWebServiceStandIn(const FWebServiceStandIn&) = delete;
		FWebServiceStandIn& operator=(const FWebServiceStandIn&) = delete;

		uint16_t Port() const;
		// "http://127.0.0.1:<port>"
		std::string Origin() const;
		// "ws://127.0.0.1:<port>/ws"
		std::string WebSocketUrl() const;

		// The answer for one method and path (query ignored); replaces the built-in answer.
		void SetAnswer(const std::string& Method, const std::string& Path, int Status, const std::string& Body);
		// The answer for one method and path whose request body contains Needle; checked before the
		// answers of SetAnswer, in the order given (requests to one path told apart by their body).
		void SetAnswerWhenBodyHas(const std::string& Method, const std::string& Path, const std::string& Needle, int Status, const std::string& Body);
		// The same, told apart by a request header instead (the users of one path by their token).
		void SetAnswerWhenHeaderHas(const std::string& Method, const std::string& Path, const std::string& Header, const std::string& Needle, int Status,
			const std::string& Body);
		// A signed-in user: GET /user/display with "Authorization: Bearer <Token>" answers the user's
		// record. Once any account is known, that request with another token (or none) answers 401,
		// as the real service does (answers set with SetAnswerWhen* for the path come first).
		void AddAccount(const std::string& Token, const std::string& Guid, const std::string& Name, const std::string& Email, long long UserId);
		// A 200 answer of TotalBytes for one method and path (query ignored), its length stated up front
		// and its body written in pieces as the reader takes them: the JSON text
		// {"status":true,"data":"aaa..."} of exactly that length. It comes before every other answer.
		// The pieces stop when the reader goes away; StreamedBytes tells how much of the body was written.
		void SetStreamedAnswer(const std::string& Method, const std::string& Path, uint64_t TotalBytes);
		uint64_t StreamedBytes() const;
		// One answer for every request (the failure cases); empty body = back to per-path answers.
		void SetAnswerForAll(int Status, const std::string& Body);
		void ClearAnswers();
		// Every answer waits this long before it goes, as a busy service's would (0: at once); and the
		// answers that went so far (written whole or not: the reader may have gone).
		void SetAnswerDelayMilliseconds(int Milliseconds);
		int AnswersSent() const;

		// A package offered for download the way the viewer fetches one: its record at
		// GET /item/display/<guid>, a download grant at POST /content/upload/download for a request
		// naming the GUID (object PackageBucket/shared/<guid>.vrpackage, key id PackageAccessKeyId),
		// and the archive at GET /<bucket>/<key> of this origin, which then stands for the object
		// store (its "Endpoint" setting), answered only to requests signed with the granted key id
		// (403 otherwise). Answers set with SetAnswer* for those paths come first.
		void ServePackage(const std::string& Guid, const std::string& Title, const std::string& Archive);
		// How many times the archive of a served package was handed out.
		int PackageFetches(const std::string& Guid) const;
		static constexpr const char* PackageBucket = "vornic-packages";
		static constexpr const char* PackageAccessKeyId = "AKSTANDINPACKAGES";

		// The built-in success answer of an endpoint path, "{\"status\":true}" for unknown paths.
		static std::string BuiltInAnswer(const std::string& Method, const std::string& Path);

		std::vector<FWebServiceRequest> Requests() const;
		void ClearRequests();

		// WebSocket: text is echoed; "fragment:a|b|c" answers one text message sent as three
		// frames; "binary:<text>" answers a binary message; "close:<code>" closes with that code.
		int LastCloseCode() const;
		std::string LastSubprotocol() const;

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};
}
