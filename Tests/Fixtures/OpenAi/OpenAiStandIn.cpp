/*
 * Runs an HTTPS and WebSocket server on a free loopback port that answers chat, transcription,
 * speech, model list and realtime calls. The constructor makes a certificate authority of its own
 * and starts an accept thread, which gives each connection a thread running Serve. Serve records a
 * request, checks the key, then tries endless answers, scripted answers and the built-in routes;
 * an upgrade moves the connection to the realtime loop. Tests and sessions share settings and
 * records under one mutex. The destructor stops accepting, shuts the sockets and joins the threads
 * before deleting the folder.
 */
#include "OpenAiStandIn.h"

#include "vosk_api.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace VornicTest
{
	namespace
	{
		namespace beast = boost::beast;
		namespace http = beast::http;
		namespace websocket = beast::websocket;
		namespace net = boost::asio;
		namespace ssl = net::ssl;
		using tcp = net::ip::tcp;
		namespace fs = std::filesystem;

		std::string Quoted(const std::string& Text)
		{
			std::string Out = "\"";
			for (const char C : Text)
			{
				if (C == '"' || C == '\\')
				{
					Out += '\\';
					Out += C;
				}
				else if (static_cast<unsigned char>(C) < 0x20)
				{
					char Escape[8];
					std::snprintf(Escape, sizeof(Escape), "\\u%04x", static_cast<unsigned char>(C));
					Out += Escape;
				}
				else
				{
					Out += C;
				}
			}
			return Out + "\"";
		}

		std::string Base64(const std::string& Bytes)
		{
			// EVP_EncodeBlock writes four characters for each started group of three bytes, and a
			// terminating null that needs the extra byte. Four input bytes reserve 9, and the
			// resize then leaves 8.
			std::string Out((Bytes.size() + 2) / 3 * 4 + 1, '\0');
			const int Length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(Out.data()), reinterpret_cast<const unsigned char*>(Bytes.data()), static_cast<int>(Bytes.size()));
			Out.resize(static_cast<size_t>(std::max(Length, 0)));
			return Out;
		}

		std::string UnBase64(const std::string& Text)
		{
			std::string Out(Text.size() / 4 * 3 + 3, '\0');
			const int Length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(Out.data()), reinterpret_cast<const unsigned char*>(Text.data()), static_cast<int>(Text.size()));
			if (Length < 0)
			{
				return {};
			}
			size_t Size = static_cast<size_t>(Length);
			// EVP_DecodeBlock counts padding as decoded zero bytes, so each trailing '=' takes one
			// byte off. "TWE=" decodes to 3 bytes, of which 2 are real.
			for (size_t I = Text.size(); I > 0 && Text[I - 1] == '='; --I)
			{
				--Size;
			}
			Out.resize(Size);
			return Out;
		}

		// The string value of a top-level field of a JSON text (enough for the clients' own requests).
		std::string JsonString(const std::string& Json, const std::string& Field)
		{
			// No JSON tree is built: the search goes to the first quoted field name, then the next
			// colon, then the next quote. A missing field gives an empty string, the same as an
			// empty value.
			const std::string Key = "\"" + Field + "\"";
			size_t At = Json.find(Key);
			if (At == std::string::npos)
			{
				return {};
			}
			At = Json.find(':', At + Key.size());
			At = At == std::string::npos ? At : Json.find('"', At);
			if (At == std::string::npos)
			{
				return {};
			}
			std::string Out;
			for (size_t I = At + 1; I < Json.size(); ++I)
			{
				if (Json[I] == '\\' && I + 1 < Json.size())
				{
					// Stepping over the character after a backslash keeps an escaped quote from
					// ending the value.
					const char Next = Json[++I];
					Out += Next == 'n' ? '\n' : Next == 't' ? '\t' : Next;
				}
				else if (Json[I] == '"')
				{
					break;
				}
				else
				{
					Out += Json[I];
				}
			}
			return Out;
		}

		// The last "content" of a chat request (the user's latest words).
		std::string LastContent(const std::string& Json)
		{
			// Searching from the back finds the newest message. The text is cut there because
			// JsonString searches forward and would otherwise return the first message's content.
			const size_t At = Json.rfind("\"content\"");
			return At == std::string::npos ? std::string() : JsonString(Json.substr(At), "content");
		}

		// The first channel of a 16-bit PCM WAV file, with its rate.
		bool ReadWav(const std::string& Bytes, std::vector<int16_t>& Out, int& SampleRate)
		{
			if (Bytes.size() < 12 || Bytes.compare(0, 4, "RIFF") != 0 || Bytes.compare(8, 4, "WAVE") != 0)
			{
				return false;
			}
			int Channels = 0;
			int Bits = 0;
			// Chunks begin after the 12-byte RIFF header. The format chunk has to come before the
			// data chunk, because the data is read only once channels and bit depth are known.
			size_t At = 12;
			while (At + 8 <= Bytes.size())
			{
				const std::string Id = Bytes.substr(At, 4);
				uint32_t Size = 0;
				std::memcpy(&Size, Bytes.data() + At + 4, 4);
				const size_t Body = At + 8;
				// A chunk may claim more bytes than the file holds, as in a streamed WAV whose
				// length was not known. Cutting the size to what is present keeps the copies below
				// inside the buffer.
				if (Body + Size > Bytes.size())
				{
					Size = static_cast<uint32_t>(Bytes.size() - Body);
				}
				if (Id == "fmt " && Size >= 16)
				{
					uint16_t Format = 0;
					uint16_t Ch = 0;
					uint32_t Rate = 0;
					uint16_t BitsPer = 0;
					std::memcpy(&Format, Bytes.data() + Body, 2);
					std::memcpy(&Ch, Bytes.data() + Body + 2, 2);
					std::memcpy(&Rate, Bytes.data() + Body + 4, 4);
					std::memcpy(&BitsPer, Bytes.data() + Body + 14, 2);
					Channels = Ch;
					SampleRate = static_cast<int>(Rate);
					Bits = BitsPer;
				}
				else if (Id == "data" && Channels > 0 && Bits == 16)
				{
					// A frame is one 16-bit sample per channel. In stereo that is 4 bytes, so 400
					// bytes of data give 100 frames, and the loop copies the first 2 bytes of
					// each.
					const size_t Frames = Size / (2u * static_cast<size_t>(Channels));
					Out.resize(Frames);
					for (size_t F = 0; F < Frames; ++F)
					{
						std::memcpy(&Out[F], Bytes.data() + Body + F * 2u * static_cast<size_t>(Channels), 2);
					}
					return true;
				}
				// RIFF chunks are padded to an even length, so a chunk of 5 bytes moves on by 6.
				At = Body + Size + (Size & 1u);
			}
			return false;
		}

		// The file part of a multipart form body.
		std::string FormFile(const std::string& Body)
		{
			// The content starts after the blank line that ends the part's headers and runs to the
			// last boundary in the body, so the file has to be the form's last part.
			const size_t Name = Body.find("name=\"file\"");
			const size_t Start = Name == std::string::npos ? Name : Body.find("\r\n\r\n", Name);
			if (Start == std::string::npos)
			{
				return {};
			}
			const size_t End = Body.rfind("\r\n--");
			return End == std::string::npos || End < Start + 4 ? std::string() : Body.substr(Start + 4, End - Start - 4);
		}

		// One deleter serves the smart pointers of both OpenSSL types; the overload is chosen by
		// the pointer's type.
		struct FKeyFree
		{
			void operator()(EVP_PKEY* Key) const { EVP_PKEY_free(Key); }
			void operator()(X509* Cert) const { X509_free(Cert); }
		};

		// Without a Signer the certificate names itself as issuer, which makes the self-signed
		// authority. The caller owns the result and has to free it.
		X509* MakeCertificate(EVP_PKEY* Key, EVP_PKEY* SignerKey, X509* Signer, const char* CommonName, bool bAuthority, long Serial)
		{
			X509* Cert = X509_new();
			// Version numbers count from zero: 2 means X.509 v3, the version that allows the
			// extensions added below.
			X509_set_version(Cert, 2);
			ASN1_INTEGER_set(X509_get_serialNumber(Cert), Serial);
			// Valid from an hour ago, so a small clock difference does not reject it, and for
			// seven days ahead.
			X509_gmtime_adj(X509_getm_notBefore(Cert), -3600);
			X509_gmtime_adj(X509_getm_notAfter(Cert), 7 * 24 * 3600);
			X509_set_pubkey(Cert, Key);
			X509_NAME* Name = X509_get_subject_name(Cert);
			X509_NAME_add_entry_by_txt(Name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(CommonName), -1, -1, 0);
			X509_set_issuer_name(Cert, Signer ? X509_get_subject_name(Signer) : Name);
			X509V3_CTX Context;
			X509V3_set_ctx_nodb(&Context);
			X509V3_set_ctx(&Context, Signer ? Signer : Cert, Cert, nullptr, nullptr, 0);
			auto Add = [&](int Nid, const char* Value) {
				if (X509_EXTENSION* Extension = X509V3_EXT_conf_nid(nullptr, &Context, Nid, Value))
				{
					X509_add_ext(Cert, Extension, -1);
					X509_EXTENSION_free(Extension);
				}
			};
			if (bAuthority)
			{
				Add(NID_basic_constraints, "critical,CA:TRUE");
				Add(NID_key_usage, "critical,keyCertSign,cRLSign");
			}
			else
			{
				Add(NID_basic_constraints, "critical,CA:FALSE");
				Add(NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
				Add(NID_ext_key_usage, "serverAuth");
			}
			// Signing comes last because the signature covers all the fields and extensions set
			// above.
			X509_sign(Cert, SignerKey, EVP_sha256());
			return Cert;
		}

		std::string PemOf(X509* Cert)
		{
			BIO* Bio = BIO_new(BIO_s_mem());
			PEM_write_bio_X509(Bio, Cert);
			char* Data = nullptr;
			const long Length = BIO_get_mem_data(Bio, &Data);
			// The data pointer refers to the BIO's own memory, so the text is copied before the
			// BIO is freed.
			std::string Out(Data, static_cast<size_t>(Length));
			BIO_free(Bio);
			return Out;
		}

		std::string PemOf(EVP_PKEY* Key)
		{
			BIO* Bio = BIO_new(BIO_s_mem());
			// No cipher is given, so the key can be loaded into the TLS context without a
			// passphrase.
			PEM_write_bio_PrivateKey(Bio, Key, nullptr, nullptr, 0, nullptr, nullptr);
			char* Data = nullptr;
			const long Length = BIO_get_mem_data(Bio, &Data);
			std::string Out(Data, static_cast<size_t>(Length));
			BIO_free(Bio);
			return Out;
		}
	}

	struct FOpenAiStandIn::FImpl
	{
		// Only blocking calls are used, so the context is never run. It is declared first and so
		// destroyed last, after the acceptor and sockets that refer to it.
		net::io_context Ioc;
		ssl::context Tls{ssl::context::tls_server};
		tcp::acceptor Acceptor{Ioc};
		std::thread AcceptThread;
		// Read and written under Mutex, like the members declared after it.
		bool bStopping = false;
		std::string Folder;
		std::string CaPath;

		mutable std::mutex Mutex;
		std::vector<FOpenAiRequest> Recorded;
		// Keyed by method, space and path, such as "GET /v1/models"; the value is the status and
		// the JSON body.
		std::map<std::string, std::pair<int, std::string>> Answers;
		// Method and path of the answers that never end.
		std::set<std::string> Endless;
		// While empty, every request passes the key check.
		std::string Key;
		std::string SpeechModel;
		// While empty, a commit is answered with what the speech model recognises in the received
		// audio, if a model is set.
		std::string RtTranscript;
		std::string RtText = "Here I am.";
		// While empty, the answer's audio is spoken from RtText, if a speech model is set.
		std::string RtPcm;
		bool bRtDrop = false;
		std::vector<std::string> RtEvents;
		// Kept so that the destructor can shut down a socket whose session is blocked in a read.
		std::vector<std::shared_ptr<tcp::socket>> Open;
		std::vector<std::thread> Sessions;

		void MakeCertificates()
		{
			std::unique_ptr<EVP_PKEY, FKeyFree> CaKey(EVP_EC_gen("P-256"));
			std::unique_ptr<EVP_PKEY, FKeyFree> ServerKey(EVP_EC_gen("P-256"));
			std::unique_ptr<X509, FKeyFree> Ca(MakeCertificate(CaKey.get(), CaKey.get(), nullptr, "Vornic test authority", true, 1));
			std::unique_ptr<X509, FKeyFree> Server(MakeCertificate(ServerKey.get(), CaKey.get(), Ca.get(), "127.0.0.1", false, 2));
			// mkdtemp replaces the X characters in place, so it needs a writable string.
			std::string Pattern = (fs::temp_directory_path() / "vornic-openai-XXXXXX").string();
			if (const char* Made = mkdtemp(Pattern.data()))
			{
				Folder = Made;
			}
			CaPath = Folder + "/test-ca.pem";
			std::ofstream(CaPath) << PemOf(Ca.get());
			// The server's own certificate has to come first in the chain, followed by the one
			// that signed it.
			const std::string Chain = PemOf(Server.get()) + PemOf(Ca.get());
			const std::string PrivateKey = PemOf(ServerKey.get());
			Tls.use_certificate_chain(net::buffer(Chain));
			Tls.use_private_key(net::buffer(PrivateKey), ssl::context::pem);
		}

		bool Authorised(const FOpenAiRequest& Request)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Key.empty() || Request.Header("Authorization") == "Bearer " + Key;
		}

		template <typename TStream>
		void Respond(TStream& Stream, unsigned Version, int Status, const std::string& Body, const char* Type, beast::error_code& Error)
		{
			http::response<http::string_body> Response{static_cast<http::status>(Status), Version};
			Response.set(http::field::content_type, Type);
			Response.body() = Body;
			// Sets Content-Length from the body, so a client on a kept-alive connection knows
			// where the answer ends.
			Response.prepare_payload();
			http::write(Stream, Response, Error);
		}

		// Speech streamed as a chunked body, a tenth of a second a chunk.
		template <typename TStream>
		void StreamPcm(TStream& Stream, unsigned Version, const std::string& Pcm, beast::error_code& Error)
		{
			http::response<http::empty_body> Head{http::status::ok, Version};
			Head.set(http::field::content_type, "application/octet-stream");
			Head.chunked(true);
			http::response_serializer<http::empty_body> Serializer{Head};
			http::write_header(Stream, Serializer, Error);
			// At 24 kHz, 16 bits and one channel, 4800 bytes are 2400 samples or 0.1 s. A body of
			// 10000 bytes goes out as 4800, 4800 and 400.
			for (size_t At = 0; !Error && At < Pcm.size(); At += 4800)
			{
				net::write(Stream, http::make_chunk(net::buffer(Pcm.data() + At, std::min<size_t>(4800, Pcm.size() - At))), Error);
			}
			if (!Error)
			{
				// The empty last chunk is what tells the client the body is complete.
				net::write(Stream, http::make_chunk_last(), Error);
			}
		}

		// A chunked 200 answer that goes on until the client stops reading (at most 4 GiB).
		template <typename TStream>
		void StreamEndless(TStream& Stream, unsigned Version, beast::error_code& Error)
		{
			http::response<http::empty_body> Head{http::status::ok, Version};
			Head.set(http::field::content_type, "application/octet-stream");
			Head.chunked(true);
			http::response_serializer<http::empty_body> Serializer{Head};
			http::write_header(Stream, Serializer, Error);
			const std::string Piece(1 << 20, 'a');
			// Pieces of 1 MiB reach the bound after 4096 rounds. A client that closes the
			// connection makes a write fail, which ends the loop sooner.
			for (size_t Sent = 0; !Error && Sent < (size_t(4) << 30); Sent += Piece.size())
			{
				net::write(Stream, http::make_chunk(net::buffer(Piece)), Error);
			}
			if (!Error)
			{
				net::write(Stream, http::make_chunk_last(), Error);
			}
		}

		bool IsEndless(const std::string& MethodAndPath)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Endless.count(MethodAndPath) > 0;
		}

		void Serve(std::shared_ptr<tcp::socket> Socket)
		{
			beast::ssl_stream<tcp::socket&> Stream(*Socket, Tls);
			beast::error_code Error;
			Stream.handshake(ssl::stream_base::server, Error);
			// Kept across requests, because one read may already take in the beginning of the next
			// request on the connection.
			beast::flat_buffer Buffer;
			while (!Error)
			{
				http::request_parser<http::string_body> Parser;
				// Replaces Beast's smaller default limit, so that uploaded sound files fit.
				Parser.body_limit(64 * 1024 * 1024);
				http::read(Stream, Buffer, Parser, Error);
				if (Error)
				{
					break;
				}
				http::request<http::string_body> Request = Parser.release();
				FOpenAiRequest Entry;
				Entry.Method = std::string(Request.method_string());
				Entry.Target = std::string(Request.target());
				Entry.Body = Request.body();
				for (const auto& Field : Request)
				{
					Entry.Headers.emplace_back(std::string(Field.name_string()), std::string(Field.value()));
				}
				{
					// Recorded before the key check, so a test can also inspect requests that were
					// refused.
					std::lock_guard<std::mutex> Lock(Mutex);
					Recorded.push_back(Entry);
				}
				// Routes compare the path without its query. With no '?' find returns npos, and
				// substr keeps the whole target.
				const std::string Path = Entry.Target.substr(0, Entry.Target.find('?'));
				// Upgrades are taken out before the endless and scripted answers, so neither
				// applies to a realtime connection.
				if (websocket::is_upgrade(Request))
				{
					if (!Authorised(Entry))
					{
						Respond(Stream, Request.version(), 401, R"({"error":{"message":"Incorrect API key provided."}})", "application/json", Error);
						break;
					}
					ServeRealtime(Stream, Request);
					return;
				}
				if (!Authorised(Entry))
				{
					Respond(Stream, Request.version(), 401, R"({"error":{"message":"Incorrect API key provided.","code":"invalid_api_key"}})", "application/json", Error);
				}
				else if (IsEndless(Entry.Method + " " + Path))
				{
					StreamEndless(Stream, Request.version(), Error);
					// An endless answer is normally broken off part-way, so the connection is not
					// used for another request.
					break;
				}
				else if (auto Scripted = Answer(Entry.Method + " " + Path))
				{
					Respond(Stream, Request.version(), Scripted->first, Scripted->second, "application/json", Error);
				}
				else if (Entry.Method == "POST" && Path == "/v1/chat/completions")
				{
					// The echo makes the reply predictable: a last message "Hello" is answered
					// with "You said: Hello".
					const std::string Reply = "You said: " + LastContent(Entry.Body);
					Respond(Stream, Request.version(), 200, R"({"choices":[{"message":{"role":"assistant","content":)" + Quoted(Reply) + "}}]}", "application/json", Error);
				}
				else if (Entry.Method == "POST" && Path == "/v1/audio/transcriptions")
				{
					std::vector<int16_t> Samples;
					int Rate = 0;
					std::string Model;
					{
						// The model's folder is copied under the lock, so the slow recognition
						// below runs without holding up other sessions or the test.
						std::lock_guard<std::mutex> Lock(Mutex);
						Model = SpeechModel;
					}
					// An upload that is not a readable 16-bit WAV, or a server with no model set,
					// still gets status 200, with an empty text.
					const std::string Text = ReadWav(FormFile(Entry.Body), Samples, Rate) && !Model.empty() ? Transcribe(Model, Samples.data(), Samples.size(), Rate) : std::string();
					Respond(Stream, Request.version(), 200, "{\"text\":" + Quoted(Text) + "}", "application/json", Error);
				}
				else if (Entry.Method == "POST" && Path == "/v1/audio/speech")
				{
					StreamPcm(Stream, Request.version(), Speak(JsonString(Entry.Body, "input")), Error);
				}
				else if (Entry.Method == "GET" && Path == "/v1/models")
				{
					Respond(Stream, Request.version(), 200, R"({"object":"list","data":[{"id":"gpt-6-luna","object":"model"}]})", "application/json", Error);
				}
				else
				{
					Respond(Stream, Request.version(), 404, R"({"error":{"message":"not found"}})", "application/json", Error);
				}
				if (!Request.keep_alive())
				{
					break;
				}
			}
			Stream.shutdown(Error);
		}

		const std::pair<int, std::string>* Answer(const std::string& MethodAndPath)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			const auto Found = Answers.find(MethodAndPath);
			return Found == Answers.end() ? nullptr : &Found->second;
		}

		void ServeRealtime(beast::ssl_stream<tcp::socket&>& Stream, const http::request<http::string_body>& Upgrade)
		{
			websocket::stream<beast::ssl_stream<tcp::socket&>&> Ws(Stream);
			beast::error_code Error;
			Ws.accept(Upgrade, Error);
			Ws.text(true);
			// Audio collects here for this connection only, from append events until a commit or
			// clear empties it.
			std::string Appended;
			while (!Error)
			{
				beast::flat_buffer Buffer;
				Ws.read(Buffer, Error);
				if (Error)
				{
					break;
				}
				const std::string Event = beast::buffers_to_string(Buffer.data());
				const std::string Type = JsonString(Event, "type");
				std::vector<std::string> Replies;
				std::string Transcript;
				std::string Text;
				std::string Pcm;
				std::string Model;
				bool bDrop = false;
				{
					// Each event takes a fresh copy of the settings, so a test can change them
					// while the connection is open, and the work below runs without the lock.
					std::lock_guard<std::mutex> Lock(Mutex);
					RtEvents.push_back(Event);
					Transcript = RtTranscript;
					Text = RtText;
					Pcm = RtPcm;
					Model = SpeechModel;
					// Only a response.create uses up the drop request; other events leave it set
					// for later.
					bDrop = Type == "response.create" && bRtDrop;
					if (bDrop)
					{
						bRtDrop = false;
					}
				}
				if (Type == "input_audio_buffer.append")
				{
					// Each piece is a complete Base64 text, so it is decoded by itself and only
					// the bytes are joined.
					Appended += UnBase64(JsonString(Event, "audio"));
				}
				else if (Type == "input_audio_buffer.clear")
				{
					Appended.clear();
				}
				else if (Type == "input_audio_buffer.commit")
				{
					// A transcript set by the test wins over recognition. The byte count is halved
					// to get samples: 48000 bytes are 24000 samples, one second.
					if (Transcript.empty() && !Model.empty())
					{
						// The session's audio is 16-bit PCM at 24 kHz.
						Transcript = Transcribe(Model, reinterpret_cast<const int16_t*>(Appended.data()), Appended.size() / 2, 24000);
					}
					Appended.clear();
					Replies.push_back(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":)" + Quoted(Transcript) + "}");
				}
				else if (bDrop)
				{
					// Shuts the TCP socket beneath TLS and WebSocket, so the client sees a lost
					// connection and not an orderly close.
					beast::get_lowest_layer(Stream).shutdown(tcp::socket::shutdown_both, Error);
					break;
				}
				else if (Type == "response.create")
				{
					// A plain text comparison: the client has to write this field exactly so,
					// without spaces, to get an answer without audio.
					if (Event.find(R"("output_modalities":["text"])") == std::string::npos)
					{
						if (Pcm.empty() && !Model.empty())
						{
							Pcm = Speak(Text);
						}
						// 24000 bytes are half a second, so 60000 bytes become deltas of 24000,
						// 24000 and 12000. Being a multiple of three, a full piece encodes without
						// padding.
						for (size_t At = 0; At < Pcm.size(); At += 24000)
						{
							Replies.push_back(R"({"type":"response.output_audio.delta","delta":")" + Base64(Pcm.substr(At, 24000)) + "\"}");
						}
					}
					const std::string Half = Text.substr(0, Text.size() / 2);
					Replies.push_back(R"({"type":"response.output_text.delta","delta":)" + Quoted(Half) + "}");
					Replies.push_back(R"({"type":"response.output_text.delta","delta":)" + Quoted(Text.substr(Half.size())) + "}");
					Replies.push_back(R"({"type":"response.done","response":{"status":"completed"}})");
				}
				for (const std::string& Reply : Replies)
				{
					Ws.write(net::buffer(Reply), Error);
				}
			}
		}
	};

	FOpenAiStandIn::FOpenAiStandIn() : Impl(std::make_unique<FImpl>())
	{
		// The certificates must be loaded before the accept thread starts, because sessions use
		// the TLS context at once.
		Impl->MakeCertificates();
		// Port 0 lets the system choose a free port, which Port() reads back from the acceptor, so
		// several servers can run side by side.
		const tcp::endpoint Endpoint(net::ip::make_address("127.0.0.1"), 0);
		Impl->Acceptor.open(Endpoint.protocol());
		Impl->Acceptor.set_option(net::socket_base::reuse_address(true));
		Impl->Acceptor.bind(Endpoint);
		Impl->Acceptor.listen();
		Impl->AcceptThread = std::thread([this] {
			for (;;)
			{
				auto Socket = std::make_shared<tcp::socket>(Impl->Ioc);
				beast::error_code Error;
				Impl->Acceptor.accept(*Socket, Error);
				// The stop flag is checked and the session added under one lock, so no session is
				// added once stopping is seen.
				std::lock_guard<std::mutex> Lock(Impl->Mutex);
				if (Error || Impl->bStopping)
				{
					return;
				}
				Impl->Open.push_back(Socket);
				Impl->Sessions.emplace_back([this, Socket] { Impl->Serve(Socket); });
			}
		});
	}

	FOpenAiStandIn::~FOpenAiStandIn()
	{
		{
			std::lock_guard<std::mutex> Lock(Impl->Mutex);
			// Set before the wake-up connection is made, so that the accept thread sees the flag
			// when that connection arrives.
			Impl->bStopping = true;
		}
		{
			// Wake the accept call with a connection of our own.
			tcp::socket Wake(Impl->Ioc);
			beast::error_code Ignored;
			Wake.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), Port()), Ignored);
		}
		// Once this thread has ended, Open and Sessions can no longer grow, and the steps below
		// reach every session.
		Impl->AcceptThread.join();
		std::vector<std::thread> Sessions;
		{
			std::lock_guard<std::mutex> Lock(Impl->Mutex);
			for (const auto& Socket : Impl->Open)
			{
				beast::error_code Ignored;
				// Makes reads and writes blocked in the sessions return with an error, which ends
				// their loops.
				Socket->shutdown(tcp::socket::shutdown_both, Ignored);
			}
			// The threads are moved out and joined without the lock: a session may still need
			// Mutex to finish, and joining while holding it would deadlock.
			Sessions.swap(Impl->Sessions);
		}
		for (std::thread& Session : Sessions)
		{
			Session.join();
		}
		std::error_code Ignored;
		// Comes after the joins because a session may be using the model in this folder. Links are
		// removed without touching the installed model they point to.
		fs::remove_all(Impl->Folder, Ignored);
	}

	uint16_t FOpenAiStandIn::Port() const { return Impl->Acceptor.local_endpoint().port(); }
	std::string FOpenAiStandIn::Host() const { return "127.0.0.1:" + std::to_string(Port()); }
	std::string FOpenAiStandIn::Origin() const { return "https://" + Host(); }
	std::string FOpenAiStandIn::CaFile() const { return Impl->CaPath; }

	void FOpenAiStandIn::SetAnswer(const std::string& Method, const std::string& Path, int Status, const std::string& Body)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		// A later answer for the same method and path replaces the earlier one. Path must carry no
		// query, since Serve looks it up without one.
		Impl->Answers[Method + " " + Path] = {Status, Body};
	}

	void FOpenAiStandIn::SetEndlessAnswer(const std::string& Method, const std::string& Path)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		// Serve asks for endless answers first, so this wins over a SetAnswer for the same method
		// and path.
		Impl->Endless.insert(Method + " " + Path);
	}

	void FOpenAiStandIn::ClearAnswers()
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->Answers.clear();
		Impl->Endless.clear();
	}

	void FOpenAiStandIn::RequireKey(const std::string& Key)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->Key = Key;
	}

	void FOpenAiStandIn::SetSpeechModel(const std::string& ModelFolder)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->SpeechModel = ModelFolder;
	}

	// Gathers the installed model's parts as links under the names used in a model folder. Returns
	// false, leaving the current model as it was, when the acoustic or language model is not
	// installed.
	bool FOpenAiStandIn::UseGeneralSpeechModel()
	{
		const fs::path Installed("/usr/share/pocketsphinx/model/en-us");
		std::error_code Error;
		if (!fs::is_regular_file(Installed / "en-us" / "mdef", Error) || !fs::is_regular_file(Installed / "en-us.lm.bin", Error))
		{
			return false;
		}
		const fs::path Folder = fs::path(Impl->Folder) / "general-model";
		fs::create_directories(Folder, Error);
		// The calls report through Error and do not throw, so a second call that finds the links
		// already there simply uses them.
		fs::create_directory_symlink(Installed / "en-us", Folder / "acoustic", Error);
		fs::create_symlink(Installed / "cmudict-en-us.dict", Folder / "words.dict", Error);
		fs::create_symlink(Installed / "en-us.lm.bin", Folder / "general.lm.bin", Error);
		// Takes Mutex itself, so this method must not hold it here.
		SetSpeechModel(Folder.string());
		return true;
	}

	std::vector<FOpenAiRequest> FOpenAiStandIn::Requests() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		// Returns a copy, which stays valid while sessions go on recording.
		return Impl->Recorded;
	}

	FOpenAiRequest FOpenAiStandIn::LastRequest(const std::string& Path) const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		// Goes from newest to oldest and compares only the start of the target, so "/v1/audio"
		// also finds "/v1/audio/speech" and a query does not matter. With no match the result is
		// an empty request.
		for (auto It = Impl->Recorded.rbegin(); It != Impl->Recorded.rend(); ++It)
		{
			if (It->Target.rfind(Path, 0) == 0)
			{
				return *It;
			}
		}
		return {};
	}

	void FOpenAiStandIn::ClearRequests()
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->Recorded.clear();
	}

	void FOpenAiStandIn::SetRealtimeAnswer(const std::string& Transcript, const std::string& Text, const std::string& Pcm)
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->RtTranscript = Transcript;
		Impl->RtText = Text;
		Impl->RtPcm = Pcm;
	}

	void FOpenAiStandIn::DropRealtimeOnNextResponse()
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		Impl->bRtDrop = true;
	}

	std::vector<std::string> FOpenAiStandIn::RealtimeEvents() const
	{
		std::lock_guard<std::mutex> Lock(Impl->Mutex);
		return Impl->RtEvents;
	}

	std::string FOpenAiStandIn::Transcribe(const std::string& ModelFolder, const int16_t* Samples, size_t Count, int SampleRate)
	{
		if (!Samples || Count == 0 || SampleRate <= 0)
		{
			return {};
		}
		VoskModel* Model = vosk_model_new(ModelFolder.c_str());
		VoskRecognizer* Recognizer = Model ? vosk_recognizer_new(Model, 16000.0f) : nullptr;
		std::string Text;
		if (Recognizer)
		{
			// To 16 kHz by linear interpolation (the recordings are speech, well inside the band).
			const double Step = static_cast<double>(SampleRate) / 16000.0;
			std::vector<float> Resampled;
			// At 24 kHz the step is 1.5: outputs lie at 0, 1.5 and 3, and the second is the mean
			// of samples 1 and 2. The bound keeps Samples[I + 1] inside the array.
			for (double At = 0.0; At + 1.0 < static_cast<double>(Count); At += Step)
			{
				const size_t I = static_cast<size_t>(At);
				const double Frac = At - static_cast<double>(I);
				Resampled.push_back(static_cast<float>(Samples[I] * (1.0 - Frac) + Samples[I + 1] * Frac));
			}
			std::string Heard;
			for (size_t At = 0; At < Resampled.size(); At += 1600)
			{
				const int Length = static_cast<int>(std::min<size_t>(1600, Resampled.size() - At));
				// Fed in pieces of 0.1 s. A return of 1 means a pause closed an utterance, whose
				// text has to be fetched now, before more audio follows.
				if (vosk_recognizer_accept_waveform_f(Recognizer, Resampled.data() + At, Length) == 1)
				{
					const std::string Part = JsonString(vosk_recognizer_result(Recognizer), "text");
					Heard += (Heard.empty() || Part.empty() ? "" : " ") + Part;
				}
			}
			// Fetches the words after the last detected pause, which the loop has not collected.
			const std::string Last = JsonString(vosk_recognizer_final_result(Recognizer), "text");
			Text = Heard + (Heard.empty() || Last.empty() ? "" : " ") + Last;
		}
		// The recognizer was built on the model, so it is released first.
		vosk_recognizer_free(Recognizer);
		vosk_model_free(Model);
		return Text;
	}

	std::string FOpenAiStandIn::Speak(const std::string& Text, const std::string& Voice)
	{
		if (Text.empty())
		{
			return {};
		}
		// The text goes to espeak-ng on its standard input, never through a shell.
		char Pattern[] = "/tmp/vornic-speak-XXXXXX";
		// The text travels in a temporary file that espeak-ng reads through -f, so quotes or other
		// special characters in it never become part of the command line.
		const int Fd = mkstemp(Pattern);
		if (Fd < 0)
		{
			return {};
		}
		{
			const ssize_t Written = write(Fd, Text.data(), Text.size());
			(void)Written;
			close(Fd);
		}
		// sox turns the WAV into headerless 16-bit mono at 24 kHz, the format the speech route and
		// the realtime audio send. If a tool is missing, its message is discarded and the result
		// is empty.
		const std::string Command = "espeak-ng -v " + Voice + " --stdout -f " + std::string(Pattern) + " 2>/dev/null | sox -q -t wav - -t raw -e signed-integer -b 16 -c 1 - rate 24000";
		std::string Pcm;
		if (FILE* Pipe = popen(Command.c_str(), "r"))
		{
			std::array<char, 65536> Block;
			size_t Read = 0;
			while ((Read = fread(Block.data(), 1, Block.size(), Pipe)) > 0)
			{
				Pcm.append(Block.data(), Read);
			}
			pclose(Pipe);
		}
		// pclose has waited for the programs by now, so none of them still needs the file.
		std::remove(Pattern);
		return Pcm;
	}
}
