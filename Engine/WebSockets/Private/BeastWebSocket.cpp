// WebSocket client over Boost.Beast. All network work runs on one I/O thread shared by every
// socket; events are handed to the game thread.
// Boost comes first: engine headers define macros (check, verify) that its headers would trip on.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <pthread.h>
#include <cctype>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WebSocketsModule.h"

#include "Async/Async.h"
#include "Async/GameThreadInbox.h"
#include "HAL/PlatformTime.h"
#include "HAL/PlatformMisc.h"
#include "Logging/LogMacros.h"
#include "Math/UnrealMathUtility.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "Misc/Optional.h"

DEFINE_LOG_CATEGORY_STATIC(LogWebSockets, Log, All);

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace
{
	// Bytes of whole text messages read and queued for the game thread, by every socket, and of those
	// read and refused by their socket's filter.
	std::atomic<int64> GTextBytesQueued{0};
	std::atomic<int64> GTextBytesFiltered{0};

	// What every socket has waiting for the game thread now.
	const TSharedRef<FGameThreadInbox::FTally, ESPMode::ThreadSafe>& WaitingTally()
	{
		static const TSharedRef<FGameThreadInbox::FTally, ESPMode::ThreadSafe> Tally = MakeShared<FGameThreadInbox::FTally, ESPMode::ThreadSafe>();
		return Tally;
	}

	std::string ToUtf8(const FString& Text)
	{
		// Every unit of the text, a zero among them.
		const FTCHARToUTF8 Utf8(*Text, Text.Len());
		return std::string(Utf8.Get(), size_t(Utf8.Length()));
	}
	FString FromUtf8(const std::string& Text) { return FString(std::string_view(Text)); }

	// The one I/O thread of the module.
	class FWebSocketIo
	{
	public:
		static FWebSocketIo& Get()
		{
			static FWebSocketIo Instance;
			return Instance;
		}

		net::io_context& Context() { return Ioc; }

		// Its thread's processor time so far.
		double ThreadSeconds()
		{
			clockid_t Clock;
			timespec Spent{};
			if (!Thread.joinable() || pthread_getcpuclockid(Thread.native_handle(), &Clock) != 0 || clock_gettime(Clock, &Spent) != 0)
			{
				return 0.0;
			}
			return double(Spent.tv_sec) + double(Spent.tv_nsec) * 1e-9;
		}

	private:
		FWebSocketIo() : Guard(Ioc.get_executor())
		{
			// The game-thread queue must outlive this thread, which posts into it.
			FGameThreadQueue::Num();
			// The TLS library registers its clean-up for the end of the process when it starts.
			// Started here, before this object's own end is registered, that clean-up runs after
			// this object is gone: every session and TLS context has ended by then (the thread
			// stopped, its pending work destroyed), and none is freed beside the clean-up.
			OPENSSL_init_ssl(0, nullptr);
			Thread = std::thread([this] { Ioc.run(); });
		}

		~FWebSocketIo()
		{
			Guard.reset();
			Ioc.stop();
			if (Thread.joinable())
			{
				Thread.join();
			}
		}

		net::io_context Ioc;
		net::executor_work_guard<net::io_context::executor_type> Guard;
		std::thread Thread;
	};

	struct FParsedUrl
	{
		bool bTls = false;
		std::string Host;
		std::string Port;
		std::string Target;
		std::string HostHeader;
	};

	// ws://host[:port][/path][?query] or wss://...; false for anything else.
	bool ParseUrl(const std::string& Url, FParsedUrl& Out)
	{
		std::string Rest;
		auto StartsWithNoCase = [&Url](const char* Prefix) {
			const size_t Len = std::strlen(Prefix);
			if (Url.size() < Len)
			{
				return false;
			}
			for (size_t I = 0; I < Len; ++I)
			{
				if (std::tolower((unsigned char)Url[I]) != Prefix[I])
				{
					return false;
				}
			}
			return true;
		};
		if (StartsWithNoCase("wss://"))
		{
			Out.bTls = true;
			Rest = Url.substr(6);
		}
		else if (StartsWithNoCase("ws://"))
		{
			Rest = Url.substr(5);
		}
		else
		{
			return false;
		}
		for (char C : Rest)
		{
			if ((unsigned char)C <= ' ' || C == 0x7f)
			{
				return false;
			}
		}
		const size_t PathStart = Rest.find_first_of("/?#");
		std::string Authority = Rest.substr(0, PathStart);
		Out.Target = PathStart == std::string::npos ? "/" : Rest.substr(PathStart);
		const size_t Hash = Out.Target.find('#');
		if (Hash != std::string::npos)
		{
			Out.Target.resize(Hash);
		}
		if (Out.Target.empty() || Out.Target[0] != '/')
		{
			Out.Target = "/" + Out.Target;
		}
		if (Authority.find('@') != std::string::npos)
		{
			return false;
		}
		std::string PortText;
		if (!Authority.empty() && Authority[0] == '[')
		{
			const size_t Close = Authority.find(']');
			if (Close == std::string::npos)
			{
				return false;
			}
			Out.Host = Authority.substr(1, Close - 1);
			if (Close + 1 < Authority.size())
			{
				if (Authority[Close + 1] != ':')
				{
					return false;
				}
				PortText = Authority.substr(Close + 2);
			}
		}
		else
		{
			const size_t Colon = Authority.find(':');
			Out.Host = Authority.substr(0, Colon);
			if (Colon != std::string::npos)
			{
				PortText = Authority.substr(Colon + 1);
			}
		}
		if (Out.Host.empty())
		{
			return false;
		}
		if (!PortText.empty())
		{
			if (PortText.size() > 5 || PortText.find_first_not_of("0123456789") != std::string::npos || std::stoi(PortText) < 1 || std::stoi(PortText) > 65535)
			{
				return false;
			}
			Out.Port = PortText;
			Out.HostHeader = Authority;
		}
		else
		{
			Out.Port = Out.bTls ? "443" : "80";
			Out.HostHeader = Authority;
		}
		return true;
	}

	bool IsToken(const std::string& Text)
	{
		if (Text.empty())
		{
			return false;
		}
		for (char C : Text)
		{
			if (!(std::isalnum((unsigned char)C) || std::strchr("!#$%&'*+-.^_`|~", C)) || C == 0)
			{
				return false;
			}
		}
		return true;
	}

	bool IsSafeValue(const std::string& Text)
	{
		return Text.find_first_of("\r\n", 0) == std::string::npos && Text.find('\0') == std::string::npos;
	}

	// Codes an endpoint may send in a close frame.
	uint16 SendableCloseCode(int32 Code)
	{
		const bool bValid = (Code >= 1000 && Code <= 1003) || (Code >= 1007 && Code <= 1014) || (Code >= 3000 && Code <= 4999);
		return uint16(bValid ? Code : 1000);
	}

	// At most 123 bytes, cut on a character boundary.
	std::string CloseReasonText(const FString& Reason)
	{
		std::string Text = ToUtf8(Reason);
		if (Text.size() > 123)
		{
			size_t Cut = 123;
			while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80)
			{
				--Cut;
			}
			Text.resize(Cut);
		}
		return Text;
	}

	std::string CaFilePath()
	{
		FString Path = FPlatformMisc::GetEnvironmentVariable(TEXT("VORNIC_HTTP_CA_FILE"));
		if (Path.IsEmpty() && GConfig && !GEngineIni.IsEmpty())
		{
			if (!GConfig->GetString(TEXT("WebSockets"), TEXT("CaFile"), Path, GEngineIni))
			{
				GConfig->GetString(TEXT("HTTP"), TEXT("CaFile"), Path, GEngineIni);
			}
		}
		return ToUtf8(Path);
	}

	class FBeastWebSocket;

	// When the first bytes of the text message a filter or sink is given now were read (0 outside).
	thread_local double GMessageBeganAt = 0.0;

	// The owner's sink for whole text messages, its filter of them and its reader of oversized ones,
	// shared with its sessions. Each is called under the lock, so that replacing it waits for a call
	// under way.
	class FTextSink
	{
	public:
		void Set(TFunction<void(FString&&)> InSink)
		{
			TFunction<void(FString&&)> Replaced;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				Replaced = MoveTemp(Sink);
				Sink = MoveTemp(InSink);
			}
		}

		void SetOversized(IWebSocket::FOversizedTextReader InReader)
		{
			IWebSocket::FOversizedTextReader Replaced;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				Replaced = MoveTemp(Reader);
				Reader = MoveTemp(InReader);
			}
		}

		void SetFilter(IWebSocket::FTextMessageFilter InFilter)
		{
			IWebSocket::FTextMessageFilter Replaced;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				Replaced = MoveTemp(Filter);
				Filter = MoveTemp(InFilter);
			}
		}

		// I/O thread: whether the filter lets a whole text message through (with none, it does).
		bool Passes(const std::string& Text)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return !Filter || Filter(Text.data(), Text.size());
		}

		// I/O thread: whether a reader takes a piece of an oversized text message, and takes it on.
		bool ReadOversized(const std::string& Piece, bool bLast)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Reader && Reader(Piece.data(), Piece.size(), bLast);
		}

		void SetUtf8(TFunction<bool(std::string&)> InSink)
		{
			TFunction<bool(std::string&)> Replaced;
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				Replaced = MoveTemp(Utf8Sink);
				Utf8Sink = MoveTemp(InSink);
			}
		}

		// I/O thread: whether the UTF-8 sink takes a whole text message before it is made text.
		bool TakeUtf8(std::string& Text)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Sink && Utf8Sink && Utf8Sink(Text);
		}

		// I/O thread: whether a sink takes the socket's text; a whole message (Whole) is handed to it.
		bool Take(FString* Whole)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			if (!Sink)
			{
				return false;
			}
			if (Whole)
			{
				Sink(MoveTemp(*Whole));
			}
			return true;
		}

	private:
		std::mutex Mutex;
		TFunction<void(FString&&)> Sink;
		TFunction<bool(std::string&)> Utf8Sink;
		IWebSocket::FTextMessageFilter Filter;
		IWebSocket::FOversizedTextReader Reader;
	};

	// What the I/O side tells the owner; each is run on the game thread, but for the text messages
	// its sink takes. Everything goes through the owner's inbox, in order: what was received within
	// its cap (PostReceived false past it), the connection's events always.
	struct FSessionEvents
	{
		TWeakPtr<FBeastWebSocket, ESPMode::ThreadSafe> Owner;
		std::shared_ptr<FTextSink> TextSink;
		TSharedPtr<FGameThreadInbox, ESPMode::ThreadSafe> Inbox;
		template <typename FuncType>
		void Post(FuncType&& Func) const { Deliver(std::forward<FuncType>(Func), 0, 1, true); }
		// A message's piece counts as a message when it is its last.
		template <typename FuncType>
		bool PostReceived(FuncType&& Func, int64 Bytes, bool bLastPiece) const { return Deliver(std::forward<FuncType>(Func), Bytes, bLastPiece ? 1 : 0, false); }
		template <typename FuncType>
		bool Deliver(FuncType&& Func, int64 Bytes, int32 Items, bool bAlways) const;
	};

	class FSessionBase : public std::enable_shared_from_this<FSessionBase>
	{
	public:
		virtual ~FSessionBase() = default;
		virtual void Start() = 0;
		// The calls below are made on the I/O thread.
		virtual void QueueSend(std::shared_ptr<std::string> Data, bool bBinary, std::shared_ptr<FString> SentText) = 0;
		virtual void Close(uint16 Code, std::string Reason) = 0;
		virtual void Abort() = 0;
		virtual void SetTextLimit(uint64 Bytes) = 0;
	};

	struct FSessionConfig
	{
		FParsedUrl Url;
		std::string Protocols;
		std::vector<std::pair<std::string, std::string>> Headers;
		double ConnectTimeout = 30.0;
		uint64 MaxMessageSize = 16ull * 1024 * 1024;
		// 0: no limit of its own for text messages.
		uint64 TextMessageLimit = 0;
		bool bKeepOpenOnOversizedText = false;
		// The owner reads oversized text messages as they arrive (FTextSink::ReadOversized).
		bool bReadsOversizedText = false;
		// Past what may wait for the game thread: drop what arrives (one log line a burst) instead of
		// closing.
		bool bDropWhenBehind = false;
		// Text messages go through the owner's filter (FTextSink::Passes) and are delivered whole.
		bool bTextFiltered = false;
	};

	// A text message over the limit, skipped as it arrives: only its size and its two ends are kept.
	struct FDroppedText
	{
		bool bActive = false;
		uint64 Size = 0;
		std::string Start;
		std::string End;

		void Begin(const std::string& SoFar, const std::string& Piece)
		{
			*this = FDroppedText();
			bActive = true;
			Add(SoFar);
			Add(Piece);
		}

		void Add(const std::string& Piece)
		{
			Size += Piece.size();
			if (Start.size() < IWebSocket::MaxDroppedEnds)
			{
				Start.append(Piece, 0, IWebSocket::MaxDroppedEnds - Start.size());
			}
			const size_t Keep = std::min<size_t>(Piece.size(), IWebSocket::MaxDroppedEnds);
			End.append(Piece, Piece.size() - Keep, Keep);
			if (End.size() > IWebSocket::MaxDroppedEnds)
			{
				End.erase(0, End.size() - IWebSocket::MaxDroppedEnds);
			}
		}
	};

	constexpr uint16 MessageTooBig = 1009;
	// Policy violation: the peer sends faster than its messages are taken.
	constexpr uint16 BehindCode = 1008;

	template <bool bTls>
	class TSession final : public FSessionBase
	{
		using FStream = std::conditional_t<bTls, websocket::stream<beast::ssl_stream<beast::tcp_stream>>, websocket::stream<beast::tcp_stream>>;

	public:
		TSession(net::io_context& Ioc, FSessionConfig InConfig, FSessionEvents InEvents, std::shared_ptr<ssl::context> InSsl)
			: Config(std::move(InConfig)), Events(std::move(InEvents)), SslContext(std::move(InSsl)), Resolver(Ioc), ConnectTimer(Ioc), Ws(MakeStream(Ioc, SslContext.get()))
		{
		}

		void Start() override
		{
			ConnectTimer.expires_after(std::chrono::milliseconds(int64(Config.ConnectTimeout * 1000.0)));
			ConnectTimer.async_wait([Self = SharedSelf()](beast::error_code Ec) {
				if (!Ec && Self->State == EState::Connecting)
				{
					Self->bTimedOut = true;
					Self->Resolver.cancel();
					beast::error_code Ignored;
					beast::get_lowest_layer(Self->Ws).socket().close(Ignored);
				}
			});
			Resolver.async_resolve(Config.Url.Host, Config.Url.Port, [Self = SharedSelf()](beast::error_code Ec, tcp::resolver::results_type Results) {
				if (Ec)
				{
					return Self->FailConnect(Ec, "resolve");
				}
				beast::get_lowest_layer(Self->Ws).async_connect(Results, [Self](beast::error_code ConnectEc, const tcp::endpoint&) {
					if (ConnectEc)
					{
						return Self->FailConnect(ConnectEc, "connect");
					}
					Self->OnTcpConnected();
				});
			});
		}

		void QueueSend(std::shared_ptr<std::string> Data, bool bBinary, std::shared_ptr<FString> SentText) override
		{
			if (State != EState::Open)
			{
				UE_LOG(LogWebSockets, Warning, TEXT("Message dropped: the WebSocket is not connected"));
				return;
			}
			Outgoing.push_back({std::move(Data), bBinary, std::move(SentText)});
			if (!bWriting)
			{
				WriteNext();
			}
		}

		void Close(uint16 Code, std::string Reason) override
		{
			if (State == EState::Connecting)
			{
				bCloseRequested = true;
				Abort();
				return;
			}
			if (State != EState::Open)
			{
				return;
			}
			State = EState::Closing;
			RequestedClose = websocket::close_reason(websocket::close_code(Code), Reason);
			Ws.async_close(RequestedClose, [Self = SharedSelf()](beast::error_code Ec) {
				if (Ec)
				{
					Self->ReportClosed(1006, Ec.message(), false);
				}
				else
				{
					Self->ReportCloseHandshakeDone();
				}
			});
		}

		void SetTextLimit(uint64 Bytes) override { Config.TextMessageLimit = Bytes; }

		void Abort() override
		{
			beast::error_code Ignored;
			Resolver.cancel();
			ConnectTimer.cancel();
			beast::get_lowest_layer(Ws).socket().close(Ignored);
		}

	private:
		enum class EState
		{
			Connecting,
			Open,
			Closing,
			Closed
		};

		struct FOutgoing
		{
			std::shared_ptr<std::string> Data;
			bool bBinary;
			std::shared_ptr<FString> SentText;
		};

		static FStream MakeStream(net::io_context& Ioc, [[maybe_unused]] ssl::context* Ssl)
		{
			if constexpr (bTls)
			{
				return FStream(Ioc, *Ssl);
			}
			else
			{
				return FStream(Ioc);
			}
		}

		std::shared_ptr<TSession> SharedSelf() { return std::static_pointer_cast<TSession>(shared_from_this()); }

		void OnTcpConnected()
		{
			if constexpr (bTls)
			{
				SSL* Native = Ws.next_layer().native_handle();
				const std::string& Host = Config.Url.Host;
				beast::error_code AddrEc;
				net::ip::make_address(Host, AddrEc);
				X509_VERIFY_PARAM* Param = SSL_get0_param(Native);
				if (!AddrEc)
				{
					X509_VERIFY_PARAM_set1_ip_asc(Param, Host.c_str());
				}
				else
				{
					SSL_set_tlsext_host_name(Native, Host.c_str());
					X509_VERIFY_PARAM_set_hostflags(Param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
					X509_VERIFY_PARAM_set1_host(Param, Host.c_str(), 0);
				}
				SSL_set_verify(Native, SSL_VERIFY_PEER, nullptr);
				Ws.next_layer().async_handshake(ssl::stream_base::client, [Self = SharedSelf()](beast::error_code Ec) {
					if (Ec)
					{
						return Self->FailConnect(Ec, "TLS handshake");
					}
					Self->StartHandshake();
				});
			}
			else
			{
				StartHandshake();
			}
		}

		void StartHandshake()
		{
			beast::get_lowest_layer(Ws).expires_never();
			websocket::stream_base::timeout Timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
			Timeouts.handshake_timeout = std::chrono::milliseconds(int64(Config.ConnectTimeout * 1000.0));
			Ws.set_option(Timeouts);
			// A socket that drops or reads oversized text keeps count of every message's size itself.
			Ws.read_message_max(CountsSizes() ? 0 : size_t(Config.MaxMessageSize));
			Ws.auto_fragment(false);
			const std::string Protocols = Config.Protocols;
			const auto Headers = Config.Headers;
			Ws.set_option(websocket::stream_base::decorator([Protocols, Headers](websocket::request_type& Req) {
				Req.set(beast::http::field::user_agent, "VornicWebSockets/1.0");
				if (!Protocols.empty())
				{
					Req.set(beast::http::field::sec_websocket_protocol, Protocols);
				}
				for (const auto& [Name, Value] : Headers)
				{
					Req.set(Name, Value);
				}
			}));
			Ws.async_handshake(HandshakeResponse, Config.Url.HostHeader, Config.Url.Target, [Self = SharedSelf()](beast::error_code Ec) {
				if (Ec)
				{
					return Self->FailConnect(Ec, "handshake");
				}
				Self->ConnectTimer.cancel();
				if (Self->bCloseRequested)
				{
					return Self->FailConnect(net::error::operation_aborted, "handshake");
				}
				Self->State = EState::Open;
				Self->Events.Post([](auto& Owner) { Owner.HandleConnected(); });
				Self->Read();
			});
		}

		void FailConnect(beast::error_code Ec, const char* Step)
		{
			if (State != EState::Connecting)
			{
				return;
			}
			State = EState::Closed;
			ConnectTimer.cancel();
			std::string Message;
			if (bTimedOut)
			{
				Message = "Connection timed out";
			}
			else if (bCloseRequested)
			{
				Message = "Connection closed before it was established";
			}
			else
			{
				Message = std::string("Connection failed (") + Step + "): " + Ec.message();
			}
			Events.Post([Message](auto& Owner) { Owner.HandleConnectionError(FromUtf8(Message)); });
		}

		void Read()
		{
			Ws.async_read_some(ReadBuffer, NextReadBytes, [Self = SharedSelf()](beast::error_code Ec, size_t) { Self->OnRead(Ec); });
		}

		void OnRead(beast::error_code Ec)
		{
			if (Ec)
			{
				if (State == EState::Closing)
				{
					// Our own close is under way: its completion reports the result.
					return;
				}
				if (Ec == websocket::error::closed)
				{
					const websocket::close_reason& Reason = Ws.reason();
					ReportClosed(int32(Reason.code), std::string(Reason.reason.data(), Reason.reason.size()), true);
				}
				else if (Ec == websocket::error::message_too_big)
				{
					// The stream has sent the close frame with 1009 and let the connection go.
					ReportClosed(MessageTooBig, "Message too big", false);
				}
				else
				{
					ReportClosed(1006, Ec.message(), false);
				}
				return;
			}
			const bool bText = Ws.got_text();
			const bool bDone = Ws.is_message_done();
			std::string Piece = beast::buffers_to_string(ReadBuffer.data());
			ReadBuffer.consume(ReadBuffer.size());
			const size_t Remaining = bDone ? 0 : std::max<size_t>(1, Ws.read_size_hint(1));
			// The rest of a long message is read in longer pieces.
			NextReadBytes = std::clamp<size_t>(Remaining, MinReadBytes, MaxReadBytes);
			// A whole text message is made into text here, so that the game thread (or the sink) only
			// hands it on.
			TOptional<FString> WholeText;
			size_t WholeBytes = 0;
			const uint64 TextLimit = Config.TextMessageLimit > 0 ? Config.TextMessageLimit : (CountsSizes() ? Config.MaxMessageSize : 0);
			if (bText && Config.bReadsOversizedText && (bReadingOversized || TextSoFar.size() + Piece.size() > TextLimit))
			{
				if (ReadOversizedPiece(Piece, bDone))
				{
					Read();
				}
				return;
			}
			if (bText && Config.bKeepOpenOnOversizedText && (Dropped.bActive || TextSoFar.size() + Piece.size() > TextLimit))
			{
				DropTextPiece(Piece, bDone);
				Read();
				return;
			}
			if (!bText && CountsSizes() && !KeepBinaryWithinLimit(Piece.size(), bDone))
			{
				return;
			}
			if (bShedding)
			{
				// The rest of a message the game thread had no room for.
				bShedding = !bDone;
				TextSoFar.clear();
				Read();
				return;
			}
			if (bText && TextLimit > 0 && TextSoFar.size() + Piece.size() > TextLimit)
			{
				// Over this socket's text limit: nothing more of it is kept or delivered.
				UE_LOG(LogWebSockets, Warning, TEXT("A text message of more than %llu bytes was refused; closing with %d"), static_cast<unsigned long long>(TextLimit), int32(MessageTooBig));
				TextSoFar.clear();
				TextSoFar.shrink_to_fit();
				Close(MessageTooBig, "Message too big");
				return;
			}
			if (bText)
			{
				if (TextSoFar.empty())
				{
					MessageBeganAt = FPlatformTime::Seconds();
				}
				// A message's first piece says how long the rest of its frame is: room for all of it
				// at once, within the text limit (grown piece by piece, an 8 MiB message is copied
				// about twice over).
				if (TextSoFar.empty() && !bDone && (TextLimit == 0 || Piece.size() + Remaining <= TextLimit))
				{
					TextSoFar.reserve(Piece.size() + Remaining);
				}
				TextSoFar += Piece;
				// A filtered message is offered to the filter only when the game thread has room for
				// it (its bytes and their text), so that what the filter lets through is delivered.
				if (bDone && Config.bTextFiltered && !Events.TextSink->Take(nullptr) && !Events.Inbox->HasRoomFor(int64(TextSoFar.size()) * 3))
				{
					TextSoFar.clear();
					if (Behind())
					{
						Read();
					}
					return;
				}
				if (bDone)
				{
					GMessageBeganAt = MessageBeganAt;
					const bool bPassed = !Config.bTextFiltered || Events.TextSink->Passes(TextSoFar);
					if (bPassed)
					{
						WholeBytes = TextSoFar.size();
						if (!Events.TextSink->TakeUtf8(TextSoFar))
						{
							WholeText.Emplace(FromUtf8(TextSoFar));
						}
					}
					else
					{
						GTextBytesFiltered.fetch_add(int64(TextSoFar.size()), std::memory_order_release);
					}
					TextSoFar.clear();
					if (TextSoFar.capacity() > 1024 * 1024)
					{
						TextSoFar.shrink_to_fit();
					}
				}
				if (Config.bTextFiltered)
				{
					// Filtered text goes whole or not at all: nothing of it waits before the filter has seen it.
					if (WholeText && !Events.TextSink->Take(WholeText.GetPtrOrNull()))
					{
						auto Whole = std::make_shared<FString>(MoveTemp(*WholeText));
						// Room was made sure of above.
						Events.Deliver([Whole](auto& Owner) { Owner.HandleText(*Whole); }, int64(WholeBytes) + int64(Whole->Len()) * int64(sizeof(TCHAR)), 1, true);
					}
					GMessageBeganAt = 0.0;
					GTextBytesQueued.fetch_add(int64(WholeBytes), std::memory_order_release);
					Read();
					return;
				}
			}
			const bool bSunk = bText && Events.TextSink->Take(WholeText.GetPtrOrNull());
			GMessageBeganAt = 0.0;
			if (!bSunk)
			{
				auto Shared = std::make_shared<std::string>(std::move(Piece));
				auto Whole = WholeText ? std::make_shared<FString>(MoveTemp(*WholeText)) : nullptr;
				const int64 Held = int64(Shared->size()) + (Whole ? int64(Whole->Len()) * int64(sizeof(TCHAR)) : 0);
				if (!Events.PostReceived([Shared, Remaining, bText, bDone, Whole](auto& Owner) { Owner.HandleReceived(*Shared, Remaining, bText, bDone, Whole.get()); }, Held, bDone))
				{
					TextSoFar.clear();
					if (!Behind())
					{
						return;
					}
					bShedding = !bDone;
					Read();
					return;
				}
			}
			GTextBytesQueued.fetch_add(int64(WholeBytes), std::memory_order_release);
			Read();
		}

		bool CountsSizes() const { return Config.bKeepOpenOnOversizedText || Config.bReadsOversizedText; }

		// A piece of a text message over the limit, handed to the owner's reader (what arrived before
		// it first); false when the reader refused the message and the connection is closed for it.
		bool ReadOversizedPiece(const std::string& Piece, bool bDone)
		{
			bool bTaken = true;
			if (!bReadingOversized)
			{
				bReadingOversized = true;
				OversizedBytes = TextSoFar.size();
				bTaken = Events.TextSink->ReadOversized(TextSoFar, false);
				TextSoFar.clear();
				TextSoFar.shrink_to_fit();
			}
			OversizedBytes += Piece.size();
			bTaken = bTaken && Events.TextSink->ReadOversized(Piece, bDone);
			if (!bTaken)
			{
				UE_LOG(LogWebSockets, Warning, TEXT("A text message of more than %llu bytes was refused by its reader; closing with %d"),
					static_cast<unsigned long long>(Config.TextMessageLimit > 0 ? Config.TextMessageLimit : Config.MaxMessageSize), int32(MessageTooBig));
				bReadingOversized = false;
				Close(MessageTooBig, "Message too big");
				return false;
			}
			if (bDone)
			{
				bReadingOversized = false;
				GTextBytesQueued.fetch_add(int64(OversizedBytes), std::memory_order_release);
			}
			return true;
		}

		// A piece of a text message over the limit: kept no further than its two ends.
		void DropTextPiece(const std::string& Piece, bool bDone)
		{
			if (Dropped.bActive)
			{
				Dropped.Add(Piece);
			}
			else
			{
				Dropped.Begin(TextSoFar, Piece);
				TextSoFar.clear();
				TextSoFar.shrink_to_fit();
			}
			if (bDone)
			{
				const int64 Held = int64(Dropped.Start.size() + Dropped.End.size()) * 3;
				if (!Events.PostReceived([Size = Dropped.Size, Start = Dropped.Start, End = Dropped.End](auto& Owner) { Owner.HandleTextDropped(Size, FromUtf8(Start), FromUtf8(End)); }, Held, true))
				{
					Behind();
				}
				Dropped = FDroppedText();
			}
		}

		// The game thread has no room for what arrived: true (go on reading) when the socket drops it,
		// with one log line a burst; false when the connection is closed for it.
		bool Behind()
		{
			const FGameThreadInbox::FLimits& Limits = Events.Inbox->GetLimits();
			if (Config.bDropWhenBehind)
			{
				if (DropBurst.Note(FPlatformTime::Seconds()))
				{
					UE_LOG(LogWebSockets, Warning, TEXT("A WebSocket drops what it receives: more than %d messages or %lld bytes wait for the game thread"), Limits.MaxItems,
						static_cast<long long>(Limits.MaxBytes));
				}
				return true;
			}
			UE_LOG(LogWebSockets, Warning, TEXT("A WebSocket was closed with %d: more than %d messages or %lld bytes waited for the game thread"), int32(BehindCode), Limits.MaxItems,
				static_cast<long long>(Limits.MaxBytes));
			TextSoFar.clear();
			TextSoFar.shrink_to_fit();
			ReportClosed(BehindCode, "Too much waited for the game thread", false);
			return false;
		}

		// Binary messages keep the module's limit on a socket that counts sizes itself: false (and the
		// connection closes with 1009) past it.
		bool KeepBinaryWithinLimit(size_t PieceBytes, bool bDone)
		{
			BinarySoFar += PieceBytes;
			if (BinarySoFar > Config.MaxMessageSize)
			{
				UE_LOG(LogWebSockets, Warning, TEXT("A binary message of more than %llu bytes was refused; closing with %d"), static_cast<unsigned long long>(Config.MaxMessageSize), int32(MessageTooBig));
				BinarySoFar = 0;
				Close(MessageTooBig, "Message too big");
				return false;
			}
			if (bDone)
			{
				BinarySoFar = 0;
			}
			return true;
		}

		void WriteNext()
		{
			if (Outgoing.empty() || State != EState::Open)
			{
				bWriting = false;
				return;
			}
			bWriting = true;
			FOutgoing& Next = Outgoing.front();
			Ws.binary(Next.bBinary);
			Ws.async_write(net::buffer(*Next.Data), [Self = SharedSelf()](beast::error_code Ec, size_t) {
				FOutgoing Done = std::move(Self->Outgoing.front());
				Self->Outgoing.pop_front();
				if (Ec)
				{
					Self->bWriting = false;
					UE_LOG(LogWebSockets, Warning, TEXT("Send failed: %s"), *FromUtf8(Ec.message()));
					return;
				}
				if (Done.SentText)
				{
					std::shared_ptr<FString> Text = Done.SentText;
					Self->Events.Post([Text](auto& Owner) { Owner.HandleSent(*Text); });
				}
				Self->WriteNext();
			});
		}

		// The peer answered our close frame: report its code (ours when it sent none).
		void ReportCloseHandshakeDone()
		{
			const websocket::close_reason& Peer = Ws.reason();
			const websocket::close_reason& Used = Peer.code != websocket::close_code::none ? Peer : RequestedClose;
			ReportClosed(int32(Used.code), std::string(Used.reason.data(), Used.reason.size()), true);
		}

		void ReportClosed(int32 Code, std::string Reason, bool bClean)
		{
			if (State == EState::Closed)
			{
				return;
			}
			State = EState::Closed;
			// A write under way still reads the front message's bytes, and its completion takes that
			// message off the queue: only what waits behind it is dropped here.
			Outgoing.erase(bWriting && !Outgoing.empty() ? Outgoing.begin() + 1 : Outgoing.begin(), Outgoing.end());
			beast::error_code Ignored;
			beast::get_lowest_layer(Ws).socket().close(Ignored);
			Events.Post([Code, Reason, bClean](auto& Owner) { Owner.HandleClosed(Code, FromUtf8(Reason), bClean); });
		}

		FSessionConfig Config;
		FSessionEvents Events;
		std::shared_ptr<ssl::context> SslContext;
		tcp::resolver Resolver;
		net::steady_timer ConnectTimer;
		FStream Ws;
		beast::flat_buffer ReadBuffer;
		websocket::response_type HandshakeResponse;
		std::deque<FOutgoing> Outgoing;
		std::string TextSoFar;
		// When the first piece of the text message under way was read.
		double MessageBeganAt = 0.0;
		// What the next read asks for at most: more while a long message is under way.
		static constexpr size_t MinReadBytes = 64 * 1024;
		static constexpr size_t MaxReadBytes = 512 * 1024;
		size_t NextReadBytes = MinReadBytes;
		FDroppedText Dropped;
		uint64 BinarySoFar = 0;
		websocket::close_reason RequestedClose;
		FQuietBurst DropBurst;
		EState State = EState::Connecting;
		// Dropping the rest of a message the game thread had no room for.
		bool bShedding = false;
		// Handing the pieces of an oversized text message to the owner's reader, and its bytes so far.
		bool bReadingOversized = false;
		uint64 OversizedBytes = 0;
		bool bWriting = false;
		bool bTimedOut = false;
		bool bCloseRequested = false;
	};

	class FBeastWebSocket final : public IWebSocket, public TSharedFromThis<FBeastWebSocket, ESPMode::ThreadSafe>
	{
	public:
		FBeastWebSocket(const FString& InUrl, const FString& InProtocols, const TMap<FString, FString>& InHeaders)
			: Url(InUrl), Protocols(InProtocols)
		{
			for (const auto& Pair : InHeaders)
			{
				Headers.emplace_back(ToUtf8(Pair.Key), ToUtf8(Pair.Value));
			}
		}

		~FBeastWebSocket() override
		{
			// A session that outlives its socket for a while hands nothing more to the sink, and
			// nothing of it waits for the game thread.
			TextSink->Set(nullptr);
			TextSink->SetUtf8(nullptr);
			TextSink->SetFilter(nullptr);
			TextSink->SetOversized(nullptr);
			Inbox->Close();
			if (Session)
			{
				std::shared_ptr<FSessionBase> Old = std::move(Session);
				net::post(FWebSocketIo::Get().Context(), [Old] { Old->Abort(); });
			}
		}

		void Connect() override
		{
			if (bConnecting || bConnected)
			{
				return;
			}
			FSessionConfig Config;
			std::string Error;
			if (!ParseUrl(ToUtf8(Url), Config.Url))
			{
				Error = "Invalid URL: only ws:// and wss:// URLs with a host are accepted";
			}
			Config.Protocols = ToUtf8(Protocols);
			if (!IsSafeValue(Config.Protocols))
			{
				Error = "Invalid protocol";
			}
			for (const auto& [Name, Value] : Headers)
			{
				if (!IsToken(Name) || !IsSafeValue(Value))
				{
					Error = "Invalid upgrade header";
				}
			}
			bConnecting = true;
			if (!Error.empty())
			{
				UE_LOG(LogWebSockets, Warning, TEXT("%s"), *FromUtf8(Error));
				PostToSelf([Error](FBeastWebSocket& Self) { Self.HandleConnectionError(FromUtf8(Error)); });
				return;
			}
			Config.Headers = Headers;
			Config.ConnectTimeout = FWebSocketsModule::Get().GetConnectTimeout();
			Config.MaxMessageSize = FWebSocketsModule::Get().GetMaxMessageSize();
			Config.TextMessageLimit = TextMessageLimit;
			Config.bKeepOpenOnOversizedText = bKeepOpenOnOversizedText;
			Config.bReadsOversizedText = bReadsOversizedText;
			Config.bDropWhenBehind = bDropWhenBehind;
			Config.bTextFiltered = bTextFiltered;

			net::io_context& Ioc = FWebSocketIo::Get().Context();
			FSessionEvents Events{AsShared(), TextSink, Inbox};
			if (Config.Url.bTls)
			{
				std::shared_ptr<ssl::context> Ssl = MakeSslContext(Error);
				if (!Ssl)
				{
					PostToSelf([Error](FBeastWebSocket& Self) { Self.HandleConnectionError(FromUtf8(Error)); });
					return;
				}
				Session = std::make_shared<TSession<true>>(Ioc, std::move(Config), std::move(Events), Ssl);
			}
			else
			{
				Session = std::make_shared<TSession<false>>(Ioc, std::move(Config), std::move(Events), nullptr);
			}
			std::shared_ptr<FSessionBase> Started = Session;
			net::post(Ioc, [Started] { Started->Start(); });
		}

		void Close(int32 Code, const FString& Reason) override
		{
			if (!Session)
			{
				return;
			}
			std::shared_ptr<FSessionBase> Target = Session;
			const uint16 SendCode = SendableCloseCode(Code);
			std::string ReasonText = CloseReasonText(Reason);
			net::post(FWebSocketIo::Get().Context(), [Target, SendCode, ReasonText] { Target->Close(SendCode, ReasonText); });
		}

		bool IsConnected() override { return bConnected; }

		void SetTextMessageSink(TFunction<void(FString&&)> Sink) override { TextSink->Set(MoveTemp(Sink)); }
		void SetUtf8MessageSink(TFunction<bool(std::string&)> Sink) override { TextSink->SetUtf8(MoveTemp(Sink)); }

		void SetOversizedTextReader(FOversizedTextReader Reader) override
		{
			bReadsOversizedText = bReadsOversizedText || bool(Reader);
			TextSink->SetOversized(MoveTemp(Reader));
		}

		void SetTextMessageMemoryLimit(uint64 Limit) override
		{
			TextMessageLimit = Limit;
			if (Session)
			{
				std::shared_ptr<FSessionBase> Target = Session;
				net::post(FWebSocketIo::Get().Context(), [Target, Limit] { Target->SetTextLimit(Limit); });
			}
		}

		void SetWaitingLimits(int64 MaxBytes, int32 MaxMessages) override
		{
			if (Session || bConnecting || bConnected)
			{
				return;
			}
			FGameThreadInbox::FLimits Limits = FWebSocketsModule::Get().GetWaitingLimits();
			Limits.MaxBytes = FMath::Max<int64>(MaxBytes, 1);
			Limits.MaxItems = FMath::Max(MaxMessages, 1);
			Inbox->Close();
			Inbox = MakeShared<FGameThreadInbox, ESPMode::ThreadSafe>(Limits, WaitingTally());
		}

		void SetKeepOpenOnOversizedText(bool bKeepOpen) override { bKeepOpenOnOversizedText = bKeepOpen; }

		void SetDropWhenBehind(bool bDrop) override { bDropWhenBehind = bDrop; }

		void SetTextMessageFilter(FTextMessageFilter Filter) override
		{
			bTextFiltered = bTextFiltered || bool(Filter);
			TextSink->SetFilter(MoveTemp(Filter));
		}

		void Send(const FString& Data) override
		{
			SendBytes(std::make_shared<std::string>(ToUtf8(Data)), false, std::make_shared<FString>(Data));
		}

		void Send(const void* Data, SIZE_T Size, bool bIsBinary) override
		{
			if (!Data && Size > 0)
			{
				return;
			}
			auto Bytes = std::make_shared<std::string>(static_cast<const char*>(Data), Size);
			std::shared_ptr<FString> Text = bIsBinary ? nullptr : std::make_shared<FString>(FromUtf8(*Bytes));
			SendBytes(std::move(Bytes), bIsBinary, std::move(Text));
		}

		// ---- game thread, from the session ----
		void HandleConnected()
		{
			bConnecting = false;
			bConnected = true;
			BroadcastConnected();
		}

		void HandleConnectionError(const FString& Error)
		{
			bConnecting = false;
			bConnected = false;
			Session.reset();
			BroadcastConnectionError(Error);
		}

		void HandleClosed(int32 Code, const FString& Reason, bool bClean)
		{
			bConnecting = false;
			bConnected = false;
			Session.reset();
			BroadcastClosed(Code, Reason, bClean);
		}

		void HandleReceived(const std::string& Piece, size_t Remaining, bool bText, bool bDone, const FString* WholeText)
		{
			BroadcastRawMessage(Piece.data(), Piece.size(), Remaining);
			if (bText)
			{
				if (bDone && WholeText)
				{
					BroadcastMessage(*WholeText);
				}
			}
			else
			{
				BroadcastBinaryMessage(Piece.data(), Piece.size(), bDone);
			}
		}

		void HandleText(const FString& Text) { BroadcastMessage(Text); }

		void HandleTextDropped(uint64 Size, const FString& Start, const FString& End) { BroadcastTextDropped(Size, Start, End); }

		void HandleSent(const FString& Text) { BroadcastMessageSent(Text); }

	private:
		template <typename FuncType>
		void PostToSelf(FuncType&& Func)
		{
			TWeakPtr<FBeastWebSocket, ESPMode::ThreadSafe> Weak = AsShared();
			AsyncTask(ENamedThreads::GameThread, [Weak, Func = std::forward<FuncType>(Func)]() mutable {
				if (TSharedPtr<FBeastWebSocket, ESPMode::ThreadSafe> Pinned = Weak.Pin())
				{
					Func(*Pinned);
				}
			});
		}

		void SendBytes(std::shared_ptr<std::string> Bytes, bool bBinary, std::shared_ptr<FString> Text)
		{
			if (!Session || !bConnected)
			{
				UE_LOG(LogWebSockets, Warning, TEXT("Message dropped: the WebSocket is not connected"));
				return;
			}
			std::shared_ptr<FSessionBase> Target = Session;
			net::post(FWebSocketIo::Get().Context(), [Target, Bytes = std::move(Bytes), bBinary, Text = std::move(Text)]() mutable {
				Target->QueueSend(std::move(Bytes), bBinary, std::move(Text));
			});
		}

		static std::shared_ptr<ssl::context> MakeSslContext(std::string& Error)
		{
			auto Context = std::make_shared<ssl::context>(ssl::context::tls_client);
			beast::error_code Ec;
			Context->set_default_verify_paths(Ec);
			Context->set_verify_mode(ssl::verify_peer);
			const std::string CaFile = CaFilePath();
			if (!CaFile.empty())
			{
				Context->load_verify_file(CaFile, Ec);
				if (Ec)
				{
					Error = "Cannot read the CA file " + CaFile;
					return nullptr;
				}
			}
			return Context;
		}

		FString Url;
		FString Protocols;
		std::vector<std::pair<std::string, std::string>> Headers;
		std::shared_ptr<FSessionBase> Session;
		const std::shared_ptr<FTextSink> TextSink = std::make_shared<FTextSink>();
		// What this socket has waiting for the game thread, through every connection it makes (made
		// again, empty, when the owner sets its own limits before connecting).
		TSharedRef<FGameThreadInbox, ESPMode::ThreadSafe> Inbox =
			MakeShared<FGameThreadInbox, ESPMode::ThreadSafe>(FWebSocketsModule::Get().GetWaitingLimits(), WaitingTally());
		uint64 TextMessageLimit = 0;
		bool bKeepOpenOnOversizedText = false;
		bool bReadsOversizedText = false;
		bool bDropWhenBehind = false;
		bool bTextFiltered = false;
		bool bConnecting = false;
		bool bConnected = false;
	};

	template <typename FuncType>
	bool FSessionEvents::Deliver(FuncType&& Func, int64 Bytes, int32 Items, bool bAlways) const
	{
		TWeakPtr<FBeastWebSocket, ESPMode::ThreadSafe> Weak = Owner;
		return Inbox->Post(
			[Weak, Func = std::forward<FuncType>(Func)]() mutable {
				if (TSharedPtr<FBeastWebSocket, ESPMode::ThreadSafe> Pinned = Weak.Pin())
				{
					Func(*Pinned);
				}
			},
			Bytes, Items, bAlways);
	}
}

namespace BeastWebSocketLimits
{
	const TLimitSetting<double> ConnectTimeout(TEXT("WebSockets"), TEXT("ConnectTimeout"), 30.0, 0.001);
	const TLimitSetting<int64> MaxMessageSize(TEXT("WebSockets"), TEXT("MaxMessageSize"), 16ll * 1024 * 1024, 1);
	// What one socket may have waiting for the game thread (a message's bytes and its text: two of the
	// largest messages), and its share of the game thread each turn.
	const TLimitSetting<int64> MaxWaitingBytes(TEXT("WebSockets"), TEXT("MaxWaitingBytes"), int64(128) << 20, 1);
	const TLimitSetting<int32> MaxWaitingMessages(TEXT("WebSockets"), TEXT("MaxWaitingMessages"), 10000, 1);
	const TLimitSetting<int32> MessagesPerTurn(TEXT("WebSockets"), TEXT("MessagesPerTurn"), 256, 1);
	const TLimitSetting<double> TurnSeconds(TEXT("WebSockets"), TEXT("TurnSeconds"), 0.002, 0.000001, 1.0);
}

FWebSocketsModule::FWebSocketsModule() = default;

float FWebSocketsModule::GetConnectTimeout() const
{
	return float(BeastWebSocketLimits::ConnectTimeout.Get());
}

uint64 FWebSocketsModule::GetMaxMessageSize() const
{
	return uint64(BeastWebSocketLimits::MaxMessageSize.Get());
}

FGameThreadInbox::FLimits FWebSocketsModule::GetWaitingLimits() const
{
	FGameThreadInbox::FLimits Limits;
	Limits.MaxBytes = BeastWebSocketLimits::MaxWaitingBytes.Get();
	Limits.MaxItems = BeastWebSocketLimits::MaxWaitingMessages.Get();
	Limits.ItemsPerTurn = BeastWebSocketLimits::MessagesPerTurn.Get();
	Limits.TurnSeconds = BeastWebSocketLimits::TurnSeconds.Get();
	return Limits;
}

int64 FWebSocketsModule::GetTextBytesQueued()
{
	return GTextBytesQueued.load(std::memory_order_acquire);
}

int64 FWebSocketsModule::GetTextBytesFiltered()
{
	return GTextBytesFiltered.load(std::memory_order_acquire);
}

int64 FWebSocketsModule::GetBytesWaiting()
{
	return WaitingTally()->Bytes.load(std::memory_order_relaxed);
}

int64 FWebSocketsModule::GetMessagesWaiting()
{
	return WaitingTally()->Items.load(std::memory_order_relaxed);
}

double FWebSocketsModule::GetNetworkThreadSeconds()
{
	return FWebSocketIo::Get().ThreadSeconds();
}

FWebSocketsModule& FWebSocketsModule::Get()
{
	static FWebSocketsModule Module;
	return Module;
}

TSharedRef<IWebSocket, ESPMode::ThreadSafe> FWebSocketsModule::CreateWebSocket(const FString& Url, const FString& Protocol, const TMap<FString, FString>& UpgradeHeaders)
{
	return MakeShared<FBeastWebSocket, ESPMode::ThreadSafe>(Url, Protocol, UpgradeHeaders);
}

TSharedRef<IWebSocket, ESPMode::ThreadSafe> FWebSocketsModule::CreateWebSocket(const FString& Url, const TArray<FString>& Protocols, const TMap<FString, FString>& UpgradeHeaders)
{
	FString Joined;
	for (const FString& Protocol : Protocols)
	{
		if (!Joined.IsEmpty())
		{
			Joined += TEXT(", ");
		}
		Joined += Protocol;
	}
	return CreateWebSocket(Url, Joined, UpgradeHeaders);
}

double IWebSocket::MessageBeganAt()
{
	return GMessageBeganAt;
}
