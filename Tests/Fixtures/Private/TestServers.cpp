#include "TestServers.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <deque>
#include <chrono>
#include <map>
#include <mutex>
#include <future>
#include <functional>
#include <optional>
#include <string_view>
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
		bool EqualsNoCase(const std::string& A, const std::string& B)
		{
			return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return std::tolower((unsigned char)X) == std::tolower((unsigned char)Y); });
		}

		// Value of a query parameter, empty when absent.
		std::string QueryParam(const std::string& Target, const std::string& Name)
		{
			const size_t Q = Target.find('?');
			if (Q == std::string::npos)
			{
				return {};
			}
			size_t Pos = Q + 1;
			while (Pos <= Target.size())
			{
				size_t End = Target.find('&', Pos);
				if (End == std::string::npos)
				{
					End = Target.size();
				}
				const std::string Part = Target.substr(Pos, End - Pos);
				const size_t Eq = Part.find('=');
				if (Part.substr(0, Eq) == Name)
				{
					return Eq == std::string::npos ? std::string() : Part.substr(Eq + 1);
				}
				Pos = End + 1;
			}
			return {};
		}

		std::string PercentDecode(const std::string& Text)
		{
			std::string Out;
			for (size_t I = 0; I < Text.size(); ++I)
			{
				if (Text[I] == '%' && I + 2 < Text.size() && std::isxdigit(static_cast<unsigned char>(Text[I + 1]))
					&& std::isxdigit(static_cast<unsigned char>(Text[I + 2])))
				{
					Out += static_cast<char>(std::stoi(Text.substr(I + 1, 2), nullptr, 16));
					I += 2;
				}
				else
				{
					Out += Text[I] == '+' ? ' ' : Text[I];
				}
			}
			return Out;
		}

		int QueryInt(const std::string& Target, const std::string& Name, int Default)
		{
			const std::string Value = QueryParam(Target, Name);
			if (Value.empty() || Value.size() > 9 || !std::all_of(Value.begin(), Value.end(), [](char C) { return C >= '0' && C <= '9'; }))
			{
				return Default;
			}
			return std::stoi(Value);
		}

		std::string PathOf(const std::string& Target)
		{
			return Target.substr(0, Target.find('?'));
		}

		// A running io_context with its threads and a loopback acceptor.
		struct FServerBase
		{
			net::io_context Ioc;
			// The acceptor's handlers and its closing run on one strand: an accept handler that
			// starts the next accept on one thread never meets the close on another.
			net::strand<net::io_context::executor_type> AcceptStrand = net::make_strand(Ioc);
			tcp::acceptor Acceptor{AcceptStrand};
			std::vector<std::thread> Threads;
			uint16_t BoundPort = 0;

			void Listen()
			{
				tcp::endpoint Endpoint(net::ip::make_address("127.0.0.1"), 0);
				Acceptor.open(Endpoint.protocol());
				Acceptor.set_option(net::socket_base::reuse_address(true));
				Acceptor.bind(Endpoint);
				Acceptor.listen(64);
				BoundPort = Acceptor.local_endpoint().port();
			}

			void Run(int NumThreads)
			{
				for (int I = 0; I < NumThreads; ++I)
				{
					Threads.emplace_back([this] { Ioc.run(); });
				}
			}

			void Stop()
			{
				net::post(AcceptStrand, [this] {
					beast::error_code Ignored;
					Acceptor.close(Ignored);
				});
				Ioc.stop();
				for (std::thread& T : Threads)
				{
					T.join();
				}
				Threads.clear();
			}
		};
	}

	std::string FRecordedHttpRequest::Header(const std::string& Name) const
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

	// ---- HTTP ----

	struct FHttpTestServer::FImpl : FServerBase
	{
		mutable std::mutex Mutex;
		std::vector<FRecordedHttpRequest> Recorded;
		int Connections = 0;
		// Keeps the work guard so that run() does not return while idle.
		net::executor_work_guard<net::io_context::executor_type> Guard{Ioc.get_executor()};

		class FSession : public std::enable_shared_from_this<FSession>
		{
		public:
			FSession(tcp::socket&& Socket, FImpl& InOwner) : Stream(std::move(Socket)), Timer(Stream.get_executor()), Owner(InOwner)
			{
				std::lock_guard<std::mutex> Lock(Owner.Mutex);
				Connection = ++Owner.Connections;
			}

			void Start() { ReadRequest(); }

		private:
			void ReadRequest()
			{
				Request = {};
				Parser.emplace();
				Parser->body_limit(16 * 1024 * 1024);
				http::async_read(Stream, Buffer, *Parser, [Self = shared_from_this()](beast::error_code Ec, size_t) {
					if (!Ec)
					{
						Self->Request = Self->Parser->release();
						Self->Handle();
					}
				});
			}

			void Record()
			{
				FRecordedHttpRequest Rec;
				Rec.Method = std::string(Request.method_string());
				Rec.Target = std::string(Request.target());
				Rec.Body = Request.body();
				Rec.Connection = Connection;
				for (const auto& Field : Request)
				{
					Rec.Headers.emplace_back(std::string(Field.name_string()), std::string(Field.value()));
				}
				std::lock_guard<std::mutex> Lock(Owner.Mutex);
				Owner.Recorded.push_back(std::move(Rec));
			}

			void Handle()
			{
				Record();
				const std::string Target(Request.target());
				const std::string Path = PathOf(Target);
				auto Res = std::make_shared<http::response<http::string_body>>(http::status::ok, Request.version());
				Res->set(http::field::content_type, "text/plain");
				Res->keep_alive(Request.keep_alive());

				if (Path == "/echo")
				{
					Res->set("X-Echo-Method", std::string(Request.method_string()));
					Res->body() = Request.body();
				}
				else if (Path.rfind("/reply/", 0) == 0)
				{
					// "/reply/<code>/<percent-encoded JSON body>[/more]": that JSON answer and status.
					const int Code = std::atoi(Path.c_str() + 7);
					const size_t BodyAt = Path.find('/', 7);
					const size_t BodyEnd = BodyAt == std::string::npos ? std::string::npos : Path.find('/', BodyAt + 1);
					Res->result(static_cast<unsigned>(Code >= 100 && Code <= 599 ? Code : 500));
					Res->set(http::field::content_type, "application/json");
					if (BodyAt != std::string::npos)
					{
						Res->body() = PercentDecode(Path.substr(BodyAt + 1, BodyEnd == std::string::npos ? std::string::npos : BodyEnd - BodyAt - 1));
					}
				}
				else if (Path.rfind("/status/", 0) == 0)
				{
					const int Code = std::atoi(Path.c_str() + 8);
					Res->result(static_cast<unsigned>(Code >= 100 && Code <= 599 ? Code : 500));
					// 204 and 304 answers carry no body.
					if (Code != 204 && Code != 304)
					{
						Res->body() = "status " + std::to_string(Code);
					}
				}
				else if (Path == "/slow")
				{
					Res->body() = "slow";
					Res->prepare_payload();
					Timer.expires_after(std::chrono::milliseconds(QueryInt(Target, "ms", 1000)));
					Timer.async_wait([Self = shared_from_this(), Res](beast::error_code Ec) {
						if (!Ec)
						{
							Self->Write(Res);
						}
					});
					return;
				}
				else if (Path == "/stream")
				{
					StartStream(QueryInt(Target, "chunks", 3), QueryInt(Target, "ms", 50));
					return;
				}
				else if (Path == "/pieces")
				{
					auto Body = std::make_shared<std::string>(size_t(std::max(0, QueryInt(Target, "n", 0))), '\0');
					for (size_t I = 0; I < Body->size(); ++I)
					{
						(*Body)[I] = char('a' + I % 26);
					}
					StartPieces(Body, size_t(std::max(1, QueryInt(Target, "size", 1))));
					return;
				}
				else if (Path == "/range")
				{
					std::string Full;
					for (int I = 0; I < 10; ++I)
					{
						Full += "0123456789";
					}
					const std::string Range(Request[http::field::range]);
					size_t First = 0, Last = 0;
					if (Range.rfind("bytes=", 0) == 0 && std::sscanf(Range.c_str() + 6, "%zu-%zu", &First, &Last) == 2 && First <= Last && Last < Full.size())
					{
						Res->result(http::status::partial_content);
						Res->set(http::field::content_range, "bytes " + std::to_string(First) + "-" + std::to_string(Last) + "/" + std::to_string(Full.size()));
						Res->body() = Full.substr(First, Last - First + 1);
					}
					else
					{
						Res->body() = Full;
					}
				}
				else if (Path == "/file")
				{
					// A local file ("path", percent-decoded) with byte ranges "A-B" and "-N" answered
					// 206; "full=1" answers 200 with the whole file whatever the range.
					std::string Full;
					if (FILE* File = std::fopen(PercentDecode(QueryParam(Target, "path")).c_str(), "rb"))
					{
						char Chunk[65536];
						for (size_t Got; (Got = std::fread(Chunk, 1, sizeof(Chunk), File)) > 0;)
						{
							Full.append(Chunk, Got);
						}
						std::fclose(File);
					}
					else
					{
						Res->result(http::status::not_found);
					}
					const std::string Range(Request[http::field::range]);
					size_t First = 0, Last = 0, Suffix = 0;
					bool bRange = false;
					if (QueryInt(Target, "full", 0) == 0 && Range.rfind("bytes=", 0) == 0 && !Full.empty())
					{
						if (std::sscanf(Range.c_str() + 6, "-%zu", &Suffix) == 1 && Suffix > 0)
						{
							First = Suffix >= Full.size() ? 0 : Full.size() - Suffix;
							Last = Full.size() - 1;
							bRange = true;
						}
						else if (std::sscanf(Range.c_str() + 6, "%zu-%zu", &First, &Last) == 2 && First <= Last && First < Full.size())
						{
							Last = std::min(Last, Full.size() - 1);
							bRange = true;
						}
					}
					if (bRange)
					{
						Res->result(http::status::partial_content);
						Res->set(http::field::content_range, "bytes " + std::to_string(First) + "-" + std::to_string(Last) + "/" + std::to_string(Full.size()));
						Res->body() = Full.substr(First, Last - First + 1);
					}
					else
					{
						Res->body() = std::move(Full);
					}
				}
				else if (Path == "/redirect")
				{
					Res->result(http::status::found);
					Res->set(http::field::location, QueryParam(Target, "to"));
				}
				else if (Path == "/headers")
				{
					// N header lines "X-Line-<i>: value" before a short body.
					for (int Line = 0, Lines = QueryInt(Target, "n", 0); Line < Lines; ++Line)
					{
						Res->insert("X-Line-" + std::to_string(Line), "value");
					}
					Res->body() = "headers";
				}
				else if (Path == "/bytes")
				{
					Res->body() = std::string(size_t(QueryInt(Target, "n", 0)), 'x');
				}
				else if (Path.rfind("/named", 0) == 0)
				{
					// A download whose name comes from the answer: Content-Disposition from "cd",
					// the content type from "type" (both percent-decoded).
					const std::string Disposition = PercentDecode(QueryParam(Target, "cd"));
					const std::string Type = PercentDecode(QueryParam(Target, "type"));
					if (!Disposition.empty())
					{
						Res->set(http::field::content_disposition, Disposition);
					}
					if (!Type.empty())
					{
						Res->set(http::field::content_type, Type);
					}
					Res->body() = "named body";
				}
				else
				{
					Res->result(http::status::not_found);
					Res->body() = "not found";
				}
				Res->prepare_payload();
				Write(Res);
			}

			void Write(const std::shared_ptr<http::response<http::string_body>>& Res)
			{
				http::async_write(Stream, *Res, [Self = shared_from_this(), Res](beast::error_code Ec, size_t) {
					if (!Ec && Res->keep_alive())
					{
						Self->ReadRequest();
					}
					else
					{
						beast::error_code Ignored;
						Self->Stream.socket().shutdown(tcp::socket::shutdown_send, Ignored);
					}
				});
			}

			void StartStream(int Chunks, int DelayMs)
			{
				StreamHeader = std::make_shared<http::response<http::empty_body>>(http::status::ok, Request.version());
				StreamHeader->set(http::field::content_type, "text/plain");
				StreamHeader->chunked(true);
				StreamSerializer = std::make_shared<http::response_serializer<http::empty_body>>(*StreamHeader);
				http::async_write_header(Stream, *StreamSerializer, [Self = shared_from_this(), Chunks, DelayMs](beast::error_code Ec, size_t) {
					if (!Ec)
					{
						Self->SendChunk(0, Chunks, DelayMs);
					}
				});
			}

			void StartPieces(const std::shared_ptr<std::string>& Body, size_t Size)
			{
				StreamHeader = std::make_shared<http::response<http::empty_body>>(http::status::ok, Request.version());
				StreamHeader->set(http::field::content_type, "application/octet-stream");
				StreamHeader->chunked(true);
				StreamSerializer = std::make_shared<http::response_serializer<http::empty_body>>(*StreamHeader);
				http::async_write_header(Stream, *StreamSerializer, [Self = shared_from_this(), Body, Size](beast::error_code Ec, size_t) {
					if (!Ec)
					{
						Self->SendPiece(Body, 0, Size);
					}
				});
			}

			void SendPiece(const std::shared_ptr<std::string>& Body, size_t Offset, size_t Size)
			{
				if (Offset >= Body->size())
				{
					auto Last = std::make_shared<http::chunk_last<>>(http::make_chunk_last());
					net::async_write(Stream, *Last, [Self = shared_from_this(), Last](beast::error_code, size_t) {
						beast::error_code Ignored;
						Self->Stream.socket().shutdown(tcp::socket::shutdown_send, Ignored);
					});
					return;
				}
				const size_t Length = std::min(Size, Body->size() - Offset);
				auto Chunk = std::make_shared<http::chunk_body<net::const_buffer>>(http::make_chunk(net::const_buffer(Body->data() + Offset, Length)));
				net::async_write(Stream, *Chunk, [Self = shared_from_this(), Body, Chunk, Offset, Length, Size](beast::error_code Ec, size_t) {
					if (!Ec)
					{
						Self->SendPiece(Body, Offset + Length, Size);
					}
				});
			}

			void SendChunk(int Index, int Chunks, int DelayMs)
			{
				if (Index >= Chunks)
				{
					auto Last = std::make_shared<http::chunk_last<>>(http::make_chunk_last());
					net::async_write(Stream, *Last, [Self = shared_from_this(), Last](beast::error_code, size_t) {
						beast::error_code Ignored;
						Self->Stream.socket().shutdown(tcp::socket::shutdown_send, Ignored);
					});
					return;
				}
				auto Text = std::make_shared<std::string>("chunk-" + std::to_string(Index) + "\n");
				auto Chunk = std::make_shared<http::chunk_body<net::const_buffer>>(http::make_chunk(net::const_buffer(Text->data(), Text->size())));
				net::async_write(Stream, *Chunk, [Self = shared_from_this(), Text, Chunk, Index, Chunks, DelayMs](beast::error_code Ec, size_t) {
					if (Ec)
					{
						return;
					}
					Self->Timer.expires_after(std::chrono::milliseconds(DelayMs));
					Self->Timer.async_wait([Self, Index, Chunks, DelayMs](beast::error_code WaitEc) {
						if (!WaitEc)
						{
							Self->SendChunk(Index + 1, Chunks, DelayMs);
						}
					});
				});
			}

			beast::tcp_stream Stream;
			net::steady_timer Timer;
			beast::flat_buffer Buffer;
			std::optional<http::request_parser<http::string_body>> Parser;
			http::request<http::string_body> Request;
			int Connection = 0;
			std::shared_ptr<http::response<http::empty_body>> StreamHeader;
			std::shared_ptr<http::response_serializer<http::empty_body>> StreamSerializer;
			FImpl& Owner;
		};

		void Accept()
		{
			Acceptor.async_accept(net::make_strand(Ioc), [this](beast::error_code Ec, tcp::socket Socket) {
				if (Ec)
				{
					return;
				}
				std::make_shared<FSession>(std::move(Socket), *this)->Start();
				Accept();
			});
		}
	};

	FHttpTestServer::FHttpTestServer() : Impl(std::make_unique<FImpl>())
	{
		Impl->Listen();
		Impl->Accept();
		Impl->Run(2);
	}

	FHttpTestServer::~FHttpTestServer()
	{
		Impl->Guard.reset();
		Impl->Stop();
	}

	uint16_t FHttpTestServer::Port() const { return Impl->BoundPort; }

	std::string FHttpTestServer::Url(const std::string& Path) const
	{
		return "http://127.0.0.1:" + std::to_string(Impl->BoundPort) + Path;
	}

	std::vector<FRecordedHttpRequest> FHttpTestServer::Requests() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->Recorded;
	}

	FRecordedHttpRequest FHttpTestServer::LastRequest(const std::string& Path) const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		for (auto It = Impl->Recorded.rbegin(); It != Impl->Recorded.rend(); ++It)
		{
			if (It->Target.rfind(Path, 0) == 0)
			{
				return *It;
			}
		}
		return {};
	}

	// ---- WebSocket echo ----

	struct FWebSocketEchoServer::FImpl : FServerBase
	{
		mutable std::mutex Mutex;
		int LastCloseCode = 0;
		int Connections = 0;
		std::map<std::string, std::string> UpgradeHeaders;
		net::executor_work_guard<net::io_context::executor_type> Guard{Ioc.get_executor()};

		class FSession : public std::enable_shared_from_this<FSession>
		{
		public:
			FSession(tcp::socket&& Socket, FImpl& InOwner) : Ws(std::move(Socket)), Owner(InOwner) {}

			void Start()
			{
				http::async_read(Ws.next_layer(), Buffer, Upgrade, [Self = shared_from_this()](beast::error_code Ec, size_t) {
					if (Ec || !websocket::is_upgrade(Self->Upgrade))
					{
						return;
					}
					{
						std::lock_guard<std::mutex> Lock(Self->Owner.Mutex);
						Self->Owner.UpgradeHeaders.clear();
						for (const auto& Field : Self->Upgrade)
						{
							std::string Name(Field.name_string());
							std::transform(Name.begin(), Name.end(), Name.begin(), [](unsigned char C) { return char(std::tolower(C)); });
							Self->Owner.UpgradeHeaders[Name] = std::string(Field.value());
						}
						++Self->Owner.Connections;
					}
					const std::string Protocol(Self->Upgrade[http::field::sec_websocket_protocol]);
					Self->Ws.set_option(websocket::stream_base::decorator([Protocol](websocket::response_type& Res) {
						if (!Protocol.empty())
						{
							// Accept the first offered subprotocol.
							Res.set(http::field::sec_websocket_protocol, Protocol.substr(0, Protocol.find(',')));
						}
					}));
					Self->Ws.async_accept(Self->Upgrade, [Self](beast::error_code AcceptEc) {
						if (!AcceptEc)
						{
							Self->Read();
						}
					});
				});
			}

		private:
			void Read()
			{
				Buffer.clear();
				Ws.async_read(Buffer, [Self = shared_from_this()](beast::error_code Ec, size_t) {
					if (Ec)
					{
						if (Ec == websocket::error::closed)
						{
							std::lock_guard<std::mutex> Lock(Self->Owner.Mutex);
							Self->Owner.LastCloseCode = int(Self->Ws.reason().code);
						}
						return;
					}
					Self->Handle();
				});
			}

			void Handle()
			{
				const bool bText = Ws.got_text();
				auto Data = std::make_shared<std::string>(beast::buffers_to_string(Buffer.data()));
				if (bText && Data->rfind("close:", 0) == 0)
				{
					const int Code = std::atoi(Data->c_str() + 6);
					Ws.async_close(websocket::close_reason(websocket::close_code(uint16_t(Code)), "bye"), [Self = shared_from_this()](beast::error_code) {});
					return;
				}
				if (bText && Data->rfind("big:", 0) == 0)
				{
					auto Big = std::make_shared<std::string>(size_t(std::max(0ll, std::atoll(Data->c_str() + 4))), 'x');
					Ws.text(true);
					Ws.auto_fragment(false);
					Ws.async_write(net::buffer(*Big), [Self = shared_from_this(), Big](beast::error_code Ec, size_t) {
						if (!Ec)
						{
							Self->Read();
						}
					});
					return;
				}
				if (bText && Data->rfind("flood:", 0) == 0)
				{
					// "flood:<count>:<bytes>": that many text messages of that many 'f', as fast as the
					// connection takes them; a count of 0 goes on until the client goes away.
					const long long Count = std::max(0ll, std::atoll(Data->c_str() + 6));
					const size_t Colon = Data->find(':', 6);
					auto Payload = std::make_shared<std::string>(Colon == std::string::npos ? 1 : size_t(std::max(1ll, std::atoll(Data->c_str() + Colon + 1))), 'f');
					Ws.text(true);
					SendFlood(Payload, Count == 0 ? -1 : Count);
					return;
				}
				if (bText && Data->rfind("fragment:", 0) == 0)
				{
					auto Parts = std::make_shared<std::vector<std::string>>();
					std::string Rest = Data->substr(9);
					size_t Pos = 0;
					while (true)
					{
						const size_t Bar = Rest.find('|', Pos);
						Parts->push_back(Rest.substr(Pos, Bar == std::string::npos ? std::string::npos : Bar - Pos));
						if (Bar == std::string::npos)
						{
							break;
						}
						Pos = Bar + 1;
					}
					Ws.text(true);
					// Auto-fragmenting would split differently; each part is sent as one frame.
					Ws.auto_fragment(false);
					SendFragment(Parts, 0);
					return;
				}
				Ws.text(bText);
				Ws.async_write(net::buffer(*Data), [Self = shared_from_this(), Data](beast::error_code Ec, size_t) {
					if (!Ec)
					{
						Self->Read();
					}
				});
			}

			void SendFlood(const std::shared_ptr<std::string>& Payload, long long Left)
			{
				if (Left == 0)
				{
					Read();
					return;
				}
				Ws.async_write(net::buffer(*Payload), [Self = shared_from_this(), Payload, Left](beast::error_code Ec, size_t) {
					if (!Ec)
					{
						Self->SendFlood(Payload, Left < 0 ? Left : Left - 1);
					}
				});
			}

			void SendFragment(const std::shared_ptr<std::vector<std::string>>& Parts, size_t Index)
			{
				const bool bLast = Index + 1 == Parts->size();
				const std::string& Part = (*Parts)[Index];
				Ws.async_write_some(bLast, net::buffer(Part), [Self = shared_from_this(), Parts, Index, bLast](beast::error_code Ec, size_t) {
					if (Ec)
					{
						return;
					}
					if (bLast)
					{
						Self->Read();
					}
					else
					{
						Self->SendFragment(Parts, Index + 1);
					}
				});
			}

			websocket::stream<beast::tcp_stream> Ws;
			beast::flat_buffer Buffer;
			http::request<http::string_body> Upgrade;
			FImpl& Owner;
		};

		void Accept()
		{
			Acceptor.async_accept(net::make_strand(Ioc), [this](beast::error_code Ec, tcp::socket Socket) {
				if (Ec)
				{
					return;
				}
				std::make_shared<FSession>(std::move(Socket), *this)->Start();
				Accept();
			});
		}
	};

	FWebSocketEchoServer::FWebSocketEchoServer() : Impl(std::make_unique<FImpl>())
	{
		Impl->Listen();
		Impl->Accept();
		Impl->Run(2);
	}

	FWebSocketEchoServer::~FWebSocketEchoServer()
	{
		Impl->Guard.reset();
		Impl->Stop();
	}

	uint16_t FWebSocketEchoServer::Port() const { return Impl->BoundPort; }

	std::string FWebSocketEchoServer::Url(const std::string& Path) const
	{
		return "ws://127.0.0.1:" + std::to_string(Impl->BoundPort) + Path;
	}

	int FWebSocketEchoServer::LastCloseCodeReceived() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->LastCloseCode;
	}

	std::string FWebSocketEchoServer::LastUpgradeHeader(const std::string& Name) const
	{
		std::string Lower = Name;
		std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return char(std::tolower(C)); });
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		auto It = Impl->UpgradeHeaders.find(Lower);
		return It == Impl->UpgradeHeaders.end() ? std::string() : It->second;
	}

	int FWebSocketEchoServer::ConnectionCount() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->Connections;
	}
	// ---- Collaboration relay ----

	namespace
	{
		using FFields = std::vector<std::pair<std::string_view, std::string_view>>;

		// The top-level fields of a JSON object text as (name, raw value text) in order, each a view
		// into the text; empty optional for anything that is not one well-formed object.
		std::optional<FFields> TopFields(std::string_view Text)
		{
			size_t I = 0;
			const auto Skip = [&] {
				while (I < Text.size() && std::isspace(static_cast<unsigned char>(Text[I])))
				{
					++I;
				}
			};
			// Past one string starting at I (a quote); false when it never ends.
			const auto PastString = [&]() -> bool {
				for (++I; I < Text.size(); ++I)
				{
					if (Text[I] == '\\')
					{
						++I;
					}
					else if (Text[I] == '"')
					{
						++I;
						return true;
					}
				}
				return false;
			};
			const auto PastValue = [&]() -> bool {
				if (I >= Text.size())
				{
					return false;
				}
				if (Text[I] == '"')
				{
					return PastString();
				}
				if (Text[I] == '{' || Text[I] == '[')
				{
					std::vector<char> Open;
					while (I < Text.size())
					{
						const char C = Text[I];
						if (C == '"')
						{
							if (!PastString())
							{
								return false;
							}
							continue;
						}
						if (C == '{' || C == '[')
						{
							Open.push_back(C == '{' ? '}' : ']');
						}
						else if (C == '}' || C == ']')
						{
							if (Open.empty() || Open.back() != C)
							{
								return false;
							}
							Open.pop_back();
							if (Open.empty())
							{
								++I;
								return true;
							}
						}
						++I;
					}
					return false;
				}
				const size_t Start = I;
				while (I < Text.size() && Text[I] != ',' && Text[I] != '}' && !std::isspace(static_cast<unsigned char>(Text[I])))
				{
					++I;
				}
				return I > Start;
			};
			FFields Fields;
			Skip();
			if (I >= Text.size() || Text[I] != '{')
			{
				return std::nullopt;
			}
			++I;
			Skip();
			if (I < Text.size() && Text[I] == '}')
			{
				++I;
				Skip();
				return I == Text.size() ? std::optional(Fields) : std::nullopt;
			}
			while (true)
			{
				Skip();
				if (I >= Text.size() || Text[I] != '"')
				{
					return std::nullopt;
				}
				const size_t KeyStart = I;
				if (!PastString())
				{
					return std::nullopt;
				}
				const std::string_view Key = Text.substr(KeyStart + 1, I - KeyStart - 2);
				Skip();
				if (I >= Text.size() || Text[I] != ':')
				{
					return std::nullopt;
				}
				++I;
				Skip();
				const size_t ValueStart = I;
				if (!PastValue())
				{
					return std::nullopt;
				}
				Fields.emplace_back(Key, Text.substr(ValueStart, I - ValueStart));
				Skip();
				if (I < Text.size() && Text[I] == ',')
				{
					++I;
					continue;
				}
				if (I < Text.size() && Text[I] == '}')
				{
					++I;
					Skip();
					return I == Text.size() ? std::optional(Fields) : std::nullopt;
				}
				return std::nullopt;
			}
		}

		std::string FieldText(const FFields& Fields, std::string_view Name)
		{
			for (const auto& Field : Fields)
			{
				if (Field.first == Name)
				{
					return std::string(Field.second);
				}
			}
			return std::string();
		}

		// A string field's text without its quotes (escapes kept), empty for anything else.
		std::string StringField(const FFields& Fields, std::string_view Name)
		{
			const std::string Raw = FieldText(Fields, Name);
			return Raw.size() >= 2 && Raw.front() == '"' ? Raw.substr(1, Raw.size() - 2) : std::string();
		}
	}

	namespace
	{
		// The account a token belongs to, as the web service at Origin ("http://127.0.0.1:<port>")
		// tells it: the "user_id" of its answer to GET /user/display with the token as bearer; -1
		// when it answers otherwise or cannot be reached.
		long long AccountOfToken(const std::string& Origin, const std::string& Token)
		{
			const std::string Prefix = "http://127.0.0.1:";
			if (Origin.rfind(Prefix, 0) != 0 || Token.empty())
			{
				return -1;
			}
			try
			{
				net::io_context Ioc;
				tcp::socket Socket(Ioc);
				Socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(Origin.substr(Prefix.size())))));
				http::request<http::empty_body> Request{http::verb::get, "/user/display", 11};
				Request.set(http::field::host, "127.0.0.1");
				Request.set(http::field::authorization, "Bearer " + Token);
				http::write(Socket, Request);
				beast::flat_buffer Buffer;
				http::response<http::string_body> Response;
				http::read(Socket, Buffer, Response);
				const std::string& Body = Response.body();
				const size_t Key = Body.find("\"user_id\"");
				if (Response.result_int() != 200 || Key == std::string::npos)
				{
					return -1;
				}
				size_t At = Body.find(':', Key);
				while (At != std::string::npos && At + 1 < Body.size() && (Body[At + 1] == ' ' || Body[At + 1] == '"'))
				{
					++At;
				}
				if (At == std::string::npos || At + 1 >= Body.size() || !std::isdigit(static_cast<unsigned char>(Body[At + 1])))
				{
					return -1;
				}
				return std::stoll(Body.substr(At + 1));
			}
			catch (const std::exception&)
			{
				return -1;
			}
		}
	}

	struct FWebSocketRelayServer::FImpl : FServerBase
	{
		explicit FImpl(const FOptions& InOptions) : Options(InOptions) {}

		// A frame as it came, and its top-level fields (views into it).
		struct FFrame
		{
			std::shared_ptr<const std::string> Text;
			FFields Fields;
		};

		FOptions Options;
		mutable std::mutex Mutex;
		std::vector<std::string> HelloFrames;
		std::vector<std::string> RelayedFrames;
		std::vector<std::string> Log;
		net::executor_work_guard<net::io_context::executor_type> Guard{Ioc.get_executor()};
		// Who is in which room, and what follows from it, is decided on this strand alone; each
		// connection is read and written on a strand of its own, so that one machine's long frames
		// are read, stamped and written beside the others'.
		net::strand<net::io_context::executor_type> RelayStrand = net::make_strand(Ioc);

		class FPeer : public std::enable_shared_from_this<FPeer>
		{
		public:
			FPeer(tcp::socket&& Socket, FImpl& InOwner) : Ws(std::move(Socket)), Owner(InOwner) {}

			// On the connection's strand.
			void Start()
			{
				Ws.read_message_max(FWebSocketRelayServer::MaxFrameBytes);
				http::async_read(Ws.next_layer(), Buffer, Upgrade, [Self = shared_from_this()](beast::error_code Ec, size_t) {
					if (Ec || !websocket::is_upgrade(Self->Upgrade))
					{
						return;
					}
					Self->Ws.async_accept(Self->Upgrade, [Self](beast::error_code AcceptEc) {
						if (!AcceptEc)
						{
							Self->Read();
						}
					});
				});
			}

			// On the relay's strand: the text goes out as one frame on this connection's own strand, in
			// the order the relay wrote it; a text relayed to many machines is one buffer for all.
			void Write(std::shared_ptr<const std::string> Text)
			{
				if (Owner.Options.bKeepFrames)
				{
					std::lock_guard<std::mutex> Lock(Owner.Mutex);
					Owner.Log.push_back("to " + Room + "#" + std::to_string(Id) + " " + Text->substr(0, 512));
				}
				net::post(Ws.get_executor(), [Self = shared_from_this(), Text = std::move(Text)]() mutable {
					Self->Out.push_back(std::move(Text));
					if (!Self->bWriting)
					{
						Self->WriteNext();
					}
				});
			}
			void Write(std::string Text) { Write(std::make_shared<const std::string>(std::move(Text))); }

			net::any_io_executor Executor() { return Ws.get_executor(); }

			// On the relay's strand: the next frame of this connection is read (once the relay has
			// handled the one before, so that frames are handled in the order they came).
			void ReadNext()
			{
				net::post(Ws.get_executor(), [Self = shared_from_this()] { Self->Read(); });
			}

			// Ends the connection at once, as a relay that goes away does: no close frame. Shut down
			// before it is closed, as a process started since may hold a copy of the socket. Done on
			// the connection's strand, then Done() is called.
			template <typename FDone>
			void Drop(FDone&& Done)
			{
				net::post(Ws.get_executor(), [Self = shared_from_this(), Done = std::forward<FDone>(Done)]() mutable {
					beast::error_code Ignored;
					beast::get_lowest_layer(Self->Ws).socket().shutdown(tcp::socket::shutdown_both, Ignored);
					beast::get_lowest_layer(Self->Ws).socket().close(Ignored);
					Done();
				});
			}

			// What the relay knows of the machine, set on the relay's strand. Its id is set last (and
			// its name before it), for the connection's strand to stamp its frames with once set.
			std::atomic<int> Id{0};
			// Its hello waits for ReleaseHeld.
			bool bHeld = false;
			// It gets none of the other machines' frames.
			bool bDeaf = false;
			// It learns of the other machines (ToldNames).
			bool bTold = true;
			std::string Room;
			// The peer as the others learn of it: its id, colour and what its hello said of it.
			std::string Json;
			// The name its hello gave, as JSON text (empty when none).
			std::string Name;
			std::atomic<bool> bGone{false};

		private:
			void Read()
			{
				Buffer.clear();
				Ws.async_read(Buffer, [Self = shared_from_this()](beast::error_code Ec, size_t) {
					if (Ec)
					{
						net::post(Self->Owner.RelayStrand, [Self] { Self->Owner.Gone(Self); });
						return;
					}
					if (!Self->Ws.got_text())
					{
						Self->Read();
						return;
					}
					Self->Owner.Take(Self, std::make_shared<const std::string>(beast::buffers_to_string(Self->Buffer.data())));
				});
			}

			void WriteNext()
			{
				if (Out.empty() || bGone)
				{
					bWriting = false;
					return;
				}
				bWriting = true;
				Ws.text(true);
				// Each text as one frame, as a relay sends it (not in pieces of the stream's write buffer).
				Ws.auto_fragment(false);
				Ws.async_write(net::buffer(*Out.front()), [Self = shared_from_this()](beast::error_code Ec, size_t) {
					Self->Out.pop_front();
					if (Ec)
					{
						Self->bWriting = false;
						return;
					}
					Self->WriteNext();
				});
			}

			websocket::stream<beast::tcp_stream> Ws;
			beast::flat_buffer Buffer;
			http::request<http::string_body> Upgrade;
			std::deque<std::shared_ptr<const std::string>> Out;
			bool bWriting = false;
			FImpl& Owner;
		};

		// Only touched on the relay's strand: the welcomed machines by room, in order of arrival, and
		// each room's last id; every connection accepted, and the hellos HeldNames keeps back with the
		// machines that said them.
		std::map<std::string, std::vector<std::shared_ptr<FPeer>>> Rooms;
		std::map<std::string, int> LastIds;
		std::vector<std::weak_ptr<FPeer>> Connections;
		std::vector<std::pair<std::weak_ptr<FPeer>, FFrame>> HeldHellos;

		// On the frame's connection's strand: what a machine sent is read there, and a frame to be
		// relayed stamped there once, beside the other machines' frames; the relay's strand decides
		// where it goes.
		void Take(const std::shared_ptr<FPeer>& Peer, std::shared_ptr<const std::string> Text)
		{
			// What the relay set of the machine before its id is read once its id is.
			const int Id = Peer->Id.load(std::memory_order_acquire);
			if (Options.bKeepFrames)
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				Log.push_back("from " + (Id != 0 ? Peer->Room : std::string()) + "#" + std::to_string(Id) + " " + Text->substr(0, 512));
			}
			FFrame Frame{std::move(Text), {}};
			const std::optional<FFields> Fields = TopFields(*Frame.Text);
			std::shared_ptr<const std::string> Stamped;
			if (Fields)
			{
				Frame.Fields = *Fields;
				if (StringField(Frame.Fields, "t") != "hello" && Id != 0)
				{
					Stamped = std::make_shared<const std::string>(StampedFrame(Id, Peer->Name, Frame.Fields));
				}
			}
			net::post(RelayStrand, [this, Peer, Frame = std::move(Frame), bRead = Fields.has_value(), Stamped = std::move(Stamped)] {
				Handle(Peer, Frame, bRead, Stamped);
				Peer->ReadNext();
			});
		}

		// The sender is the relay's to say: a "from" of the frame's own is replaced, and so is the
		// writer's name of a chat line.
		static std::string StampedFrame(int Id, const std::string& Name, const FFields& Fields)
		{
			const bool bChat = StringField(Fields, "t") == "chat";
			size_t Length = 64 + Name.size();
			for (const auto& Field : Fields)
			{
				Length += Field.first.size() + Field.second.size() + 4;
			}
			std::string Stamped;
			Stamped.reserve(Length);
			Stamped += "{\"from\":" + std::to_string(Id);
			if (bChat && !Name.empty())
			{
				Stamped += ",\"name\":" + Name;
			}
			for (const auto& Field : Fields)
			{
				if (Field.first != "from" && !(bChat && Field.first == "name"))
				{
					Stamped += ",\"";
					Stamped += Field.first;
					Stamped += "\":";
					Stamped += Field.second;
				}
			}
			Stamped += "}";
			return Stamped;
		}

		// On the relay's strand.
		void Handle(const std::shared_ptr<FPeer>& Peer, const FFrame& Frame, bool bRead, const std::shared_ptr<const std::string>& Stamped)
		{
			if (!bRead)
			{
				return;
			}
			const std::string Type = StringField(Frame.Fields, "t");
			if (Type == "hello")
			{
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					HelloFrames.push_back(*Frame.Text);
				}
				if (Peer->Id != 0 || Peer->bHeld)
				{
					return;
				}
				if (Options.HeldNames.count(StringField(Frame.Fields, "name")) > 0)
				{
					Peer->bHeld = true;
					HeldHellos.emplace_back(Peer, Frame);
					return;
				}
				Welcome(Peer, Frame.Fields);
				return;
			}
			if (Peer->Id == 0 || !Stamped)
			{
				return;
			}
			if (Options.bKeepFrames)
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				RelayedFrames.push_back(*Frame.Text);
			}
			const std::vector<std::shared_ptr<FPeer>>& Room = Rooms[Peer->Room];
			// A lobby state goes only to the machine it is for.
			const bool bSync = Type == "sync";
			const std::string For = FieldText(Frame.Fields, "for");
			for (const std::shared_ptr<FPeer>& Other : Room)
			{
				if (Other != Peer && !Other->bDeaf && (!bSync || For == std::to_string(Other->Id)))
				{
					Other->Write(Stamped);
				}
			}
		}

		void Welcome(const std::shared_ptr<FPeer>& Peer, const FFields& Hello)
		{
			Peer->Room = StringField(Hello, "room");
			std::vector<std::shared_ptr<FPeer>>& Room = Rooms[Peer->Room];
			if (Options.RoomCapacity > 0 && int(Room.size()) >= Options.RoomCapacity)
			{
				Peer->Write("{\"t\":\"denied\",\"reason\":\"full\"}");
				return;
			}
			const int NewId = NextId(Peer->Room, StringField(Hello, "name"));
			Peer->Name = FieldText(Hello, "name");
			Peer->bDeaf = Options.DeafNames.count(StringField(Hello, "name")) > 0;
			Peer->bTold = Options.ToldNames.empty() || Options.ToldNames.count(StringField(Hello, "name")) > 0;
			const std::string Id = std::to_string(NewId);
			Peer->Json = "{\"id\":" + Id + ",\"color\":" + Id;
			// A hello with a token the web service knows is listed under that token's account, and
			// says so; any other hello's "uid" is only what it said.
			const long long Account = Options.TokenService.empty() ? -1 : AccountOfToken(Options.TokenService, StringField(Hello, "token"));
			for (const char* Name : {"name", "avatar", "lhand", "rhand", "voice", "uid"})
			{
				const std::string Value = Account >= 0 && std::string(Name) == "uid" ? std::to_string(Account) : FieldText(Hello, Name);
				if (!Value.empty())
				{
					Peer->Json += std::string(",\"") + Name + "\":" + Value;
				}
			}
			// A relay that checks tokens says of every machine whether it checked it.
			if (!Options.TokenService.empty())
			{
				Peer->Json += Account >= 0 ? ",\"verified\":true" : ",\"verified\":false";
			}
			Peer->Json += "}";
			Peer->Id.store(NewId, std::memory_order_release);
			// A room with machines in it already asks the newcomer to catch up from the first of them.
			const std::string SyncFrom = Room.empty() ? std::string() : ",\"syncFrom\":" + std::to_string(Room.front()->Id);
			// Written once into its whole length (a crowd's welcome may be long).
			const std::string Head = "{\"t\":\"welcome\",\"id\":" + Id + ",\"color\":" + Id + ",\"peers\":[";
			size_t Length = Head.size() + Room.size() + SyncFrom.size() + 2;
			for (const std::shared_ptr<FPeer>& Other : Room)
			{
				Length += Peer->bTold ? Other->Json.size() : 0;
			}
			std::string Welcome;
			Welcome.reserve(Length);
			Welcome += Head;
			for (const std::shared_ptr<FPeer>& Other : Room)
			{
				if (Peer->bTold)
				{
					Welcome += Welcome.size() == Head.size() ? "" : ",";
					Welcome += Other->Json;
				}
			}
			Welcome += "]";
			Welcome += SyncFrom;
			Welcome += "}";
			Peer->Write(std::move(Welcome));
			const std::shared_ptr<const std::string> Join = std::make_shared<const std::string>("{\"t\":\"join\",\"peer\":" + Peer->Json + "}");
			for (const std::shared_ptr<FPeer>& Other : Room)
			{
				if (Other->bTold)
				{
					Other->Write(Join);
				}
			}
			if (Options.bSyncRequests && !Room.empty())
			{
				Room.front()->Write("{\"t\":\"syncreq\",\"for\":" + Id + "}");
			}
			Room.push_back(Peer);
		}

		// The id a machine of that name gets in the room: its own from IdsByName while nobody there
		// holds it, else the next above every id given or listed.
		int NextId(const std::string& Room, const std::string& Name)
		{
			int& Last = LastIds[Room];
			const std::vector<std::shared_ptr<FPeer>>& Members = Rooms[Room];
			const auto Named = Options.IdsByName.find(Name);
			if (Named != Options.IdsByName.end()
				&& std::none_of(Members.begin(), Members.end(), [&Named](const std::shared_ptr<FPeer>& Member) { return Member->Id == Named->second; }))
			{
				Last = std::max(Last, Named->second);
				return Named->second;
			}
			for (const auto& Entry : Options.IdsByName)
			{
				Last = std::max(Last, Entry.second);
			}
			return ++Last;
		}

		// Done() once every connection is closed.
		void Restart(const FOptions& NewOptions, std::function<void()> Done)
		{
			Rooms.clear();
			LastIds.clear();
			HeldHellos.clear();
			Options = NewOptions;
			std::vector<std::shared_ptr<FPeer>> Open;
			for (const std::weak_ptr<FPeer>& Connection : Connections)
			{
				if (const std::shared_ptr<FPeer> Peer = Connection.lock())
				{
					Open.push_back(Peer);
				}
			}
			Connections.clear();
			const std::shared_ptr<std::atomic<size_t>> Left = std::make_shared<std::atomic<size_t>>(Open.size());
			if (Open.empty())
			{
				Done();
			}
			for (const std::shared_ptr<FPeer>& Peer : Open)
			{
				Peer->Drop([Left, Done] {
					if (--*Left == 0)
					{
						Done();
					}
				});
			}
		}

		void ReleaseHeld()
		{
			Options.HeldNames.clear();
			const auto Held = std::move(HeldHellos);
			HeldHellos.clear();
			for (const auto& [Connection, Hello] : Held)
			{
				const std::shared_ptr<FPeer> Peer = Connection.lock();
				if (Peer && !Peer->bGone)
				{
					Peer->bHeld = false;
					Welcome(Peer, Hello.Fields);
				}
			}
		}

		void Gone(const std::shared_ptr<FPeer>& Peer)
		{
			Peer->bGone = true;
			std::vector<std::shared_ptr<FPeer>>& Room = Rooms[Peer->Room];
			const auto It = std::find(Room.begin(), Room.end(), Peer);
			if (It == Room.end())
			{
				return;
			}
			Room.erase(It);
			const std::shared_ptr<const std::string> Leave = std::make_shared<const std::string>("{\"t\":\"leave\",\"id\":" + std::to_string(Peer->Id) + "}");
			for (const std::shared_ptr<FPeer>& Other : Room)
			{
				Other->Write(Leave);
			}
		}

		void Accept()
		{
			// Each connection on a strand of its own.
			Acceptor.async_accept(net::make_strand(Ioc), [this](beast::error_code Ec, tcp::socket Socket) {
				if (Ec)
				{
					return;
				}
				const auto Peer = std::make_shared<FPeer>(std::move(Socket), *this);
				net::post(RelayStrand, [this, Peer] {
					Connections.erase(std::remove_if(Connections.begin(), Connections.end(), [](const std::weak_ptr<FPeer>& Known) { return Known.expired(); }),
						Connections.end());
					Connections.push_back(Peer);
					net::post(Peer->Executor(), [Peer] { Peer->Start(); });
				});
				Accept();
			});
		}
	};

	FWebSocketRelayServer::FWebSocketRelayServer() : FWebSocketRelayServer(FOptions()) {}

	FWebSocketRelayServer::FWebSocketRelayServer(const FOptions& Options) : Impl(std::make_unique<FImpl>(Options))
	{
		Impl->Listen();
		Impl->Accept();
		// Connections read and write beside each other, as a relay's do.
		Impl->Run(int(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u)));
	}

	FWebSocketRelayServer::~FWebSocketRelayServer()
	{
		Impl->Guard.reset();
		Impl->Stop();
		// Peers hold their sockets; they go before the io context they run on.
		Impl->Rooms.clear();
		Impl->HeldHellos.clear();
	}

	std::string FWebSocketRelayServer::Url() const
	{
		return "ws://127.0.0.1:" + std::to_string(Impl->BoundPort) + "/ws";
	}

	uint16_t FWebSocketRelayServer::Port() const
	{
		return Impl->BoundPort;
	}

	std::vector<std::string> FWebSocketRelayServer::Hellos() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->HelloFrames;
	}

	std::vector<std::string> FWebSocketRelayServer::Relayed() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->RelayedFrames;
	}

	void FWebSocketRelayServer::SendAsIs(const std::string& Room, int Id, const std::string& Text)
	{
		net::post(Impl->RelayStrand, [Impl = Impl.get(), Room, Id, Text = std::make_shared<const std::string>(Text)] {
			for (const std::shared_ptr<FImpl::FPeer>& Peer : Impl->Rooms[Room])
			{
				if (Peer->Id == Id)
				{
					Peer->Write(Text);
				}
			}
		});
	}

	std::vector<std::string> FWebSocketRelayServer::FrameLog() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->Log;
	}

	void FWebSocketRelayServer::Restart(const FOptions& Options)
	{
		std::promise<void> Done;
		net::post(Impl->RelayStrand, [Impl = Impl.get(), &Options, &Done] { Impl->Restart(Options, [&Done] { Done.set_value(); }); });
		Done.get_future().wait();
	}

	void FWebSocketRelayServer::ReleaseHeld()
	{
		net::post(Impl->RelayStrand, [Impl = Impl.get()] { Impl->ReleaseHeld(); });
	}

	struct FWebSocketTestClient::FImpl
	{
		net::io_context Ioc;
		// Keeps the client's thread running while nothing is read (a client that stalls), until it goes.
		net::executor_work_guard<net::io_context::executor_type> Work{Ioc.get_executor()};
		websocket::stream<tcp::socket> Ws{Ioc};
		beast::flat_buffer Buffer;
		// Touched on the client's own thread only.
		std::deque<std::string> Out;
		bool bWriting = false;
		std::thread Thread;
		std::atomic<bool> bConnected{false};
		mutable std::mutex Mutex;
		std::vector<std::string> Texts;

		void Read()
		{
			Ws.async_read(Buffer, [this](beast::error_code Error, size_t) {
				if (Error)
				{
					return;
				}
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					Texts.push_back(beast::buffers_to_string(Buffer.data()));
				}
				Buffer.clear();
				Read();
			});
		}

		void WriteNext()
		{
			if (Out.empty())
			{
				bWriting = false;
				return;
			}
			bWriting = true;
			Ws.text(true);
			Ws.async_write(net::buffer(Out.front()), [this](beast::error_code Error, size_t) {
				Out.pop_front();
				if (Error)
				{
					Out.clear();
				}
				WriteNext();
			});
		}
	};

	FWebSocketTestClient::FWebSocketTestClient(const std::string& Url, bool bReads) : Impl(std::make_unique<FImpl>())
	{
		const std::string Prefix = "ws://127.0.0.1:";
		if (Url.rfind(Prefix, 0) != 0)
		{
			return;
		}
		const size_t Slash = Url.find('/', Prefix.size());
		const std::string Port = Url.substr(Prefix.size(), Slash == std::string::npos ? std::string::npos : Slash - Prefix.size());
		try
		{
			Impl->Ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(Port))));
			Impl->Ws.read_message_max(64ull * 1024 * 1024);
			Impl->Ws.handshake("127.0.0.1:" + Port, Slash == std::string::npos ? "/" : Url.substr(Slash));
		}
		catch (const std::exception&)
		{
			return;
		}
		Impl->bConnected = true;
		if (bReads)
		{
			Impl->Read();
		}
		Impl->Thread = std::thread([Impl = Impl.get()] { Impl->Ioc.run(); });
	}

	FWebSocketTestClient::~FWebSocketTestClient()
	{
		if (Impl->Thread.joinable())
		{
			net::post(Impl->Ioc, [Impl = Impl.get()] {
				beast::error_code Error;
				Impl->Ws.next_layer().shutdown(tcp::socket::shutdown_both, Error);
				Impl->Ws.next_layer().close(Error);
				Impl->Work.reset();
			});
			Impl->Thread.join();
		}
	}

	bool FWebSocketTestClient::Connected() const
	{
		return Impl->bConnected;
	}

	void FWebSocketTestClient::Send(const std::string& Text)
	{
		if (!Impl->bConnected)
		{
			return;
		}
		net::post(Impl->Ioc, [Impl = Impl.get(), Text] {
			Impl->Out.push_back(Text);
			if (!Impl->bWriting)
			{
				Impl->WriteNext();
			}
		});
	}

	std::vector<std::string> FWebSocketTestClient::Received() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->Texts;
	}

	std::string FWebSocketTestClient::WaitFor(const std::string& Needle, double Seconds) const
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (true)
		{
			{
				std::lock_guard<std::mutex> Lock(Impl->Mutex);
				for (const std::string& Text : Impl->Texts)
				{
					if (Text.find(Needle) != std::string::npos)
					{
						return Text;
					}
				}
			}
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return std::string();
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
	}
}
