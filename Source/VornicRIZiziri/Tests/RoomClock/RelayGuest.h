// A guest on the test relay that writes its frames by hand: it says hello to a room and then sends
// any text as it is (escaped names, names given twice, messages only the relay may write), as a
// hostile machine would. The relay stamps its sender on everything it forwards.
#pragma once

#include "Collab/VornicCollab.h"
#include "IWebSocket.h"
#include "Misc/OutputDeviceMemory.h"
#include "Modules/ModuleManager.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "WebSocketsModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VornicRoomTests
{
	class FRelayGuest
	{
	public:
		// Connects and says hello to the room with the user id (and the display name); Welcomed says
		// whether the relay answered.
		FRelayGuest(const FString& Url, const FString& Room, int64 UserId, const FString& Name = TEXT("Eve"))
			: FRelayGuest(Url, FString::Printf(TEXT("{\"t\":\"hello\",\"room\":\"%s\",\"name\":\"%s\",\"uid\":%lld}"), *Room, *Name, static_cast<long long>(UserId)))
		{
		}
		// Connects and says this hello, as it is.
		FRelayGuest(const FString& Url, const FString& Hello)
		{
			FModuleManager::Get().LoadModule(TEXT("WebSockets"));
			Socket = FWebSocketsModule::Get().CreateWebSocket(Url, FString(), TMap<FString, FString>());
			Socket->OnConnected().AddLambda([this] { bConnected = true; });
			Socket->OnMessage().AddLambda([this](const FString& Text) { Received.Add(Text); });
			Socket->Connect();
			if (!VornicTests::PumpUntil([this] { return bConnected; }))
			{
				return;
			}
			Socket->Send(Hello);
			bWelcomed = VornicTests::PumpUntil([this] {
				for (const FString& Text : Received)
				{
					if (const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Text);
						Message.IsValid() && VornicCollab::JsonString(Message, TEXT("t"), FString()) == TEXT("welcome"))
					{
						PeerId = VornicCollab::JsonWhole(Message, TEXT("id"), -1);
						return true;
					}
				}
				return false;
			});
		}
		~FRelayGuest()
		{
			Socket->OnConnected().Clear();
			Socket->OnMessage().Clear();
			Socket->Close();
		}
		FRelayGuest(const FRelayGuest&) = delete;
		FRelayGuest& operator=(const FRelayGuest&) = delete;

		void Send(const FString& Text) { Socket->Send(Text); }

		bool bConnected = false;
		bool bWelcomed = false;
		int32 PeerId = -1;
		TArray<FString> Received;

	private:
		TSharedPtr<IWebSocket, ESPMode::ThreadSafe> Socket;
	};

	// A hostile guest's hello fields (after its room) that the test relay passes into every welcome
	// and join as they came, and the name and account a member lists the guest with: fields the
	// readers refuse (a number out of range, a control character, a name given twice), stray
	// brackets and quotes in values copied as they came, escapes that end a string, raw NULs.
	struct FHostileHello
	{
		const char* What;
		FString Fields;
		FString Name;
		int64 Uid;
	};
	inline TArray<FHostileHello> HostileHellos()
	{
		const auto Raw = [](const char* Text, size_t Size) { return FString(std::string_view(Text, Size)); };
		return {
			{"a number out of range", TEXT(R"("name":"Eve","uid":1e999)"), TEXT("Eve"), -1},
			{"a control character", Raw("\"name\":\"E\x01ve\",\"uid\":31", 22), FString(), 31},
			{"a name given twice", TEXT(R"("name":"Eve","uid":31,"avatar":{"x":1,"x":2})"), TEXT("Eve"), 31},
			{"a closing bracket after a number", TEXT(R"("name":"Eve","uid":1])"), TEXT("Eve"), -1},
			{"an opening bracket after a number", TEXT(R"("name":"Eve","uid":1[)"), TEXT("Eve"), -1},
			{"a brace after a number", TEXT(R"("name":"Eve","uid":1{)"), TEXT("Eve"), -1},
			{"a quote after a number", TEXT(R"("name":"Eve","uid":1")"), TEXT("Eve"), -1},
			{"a quote after a word", TEXT(R"("name":N","uid":31)"), FString(), 31},
			{"a quote in the avatar", TEXT(R"("name":"Eve","uid":31,"avatar":a")"), TEXT("Eve"), 31},
			{"stray brackets and quotes in every field", TEXT(R"("name":E]v"e,"avatar":a[[,"lhand":l{{,"rhand":r"],"voice":v"[{,"uid":3]1")"), FString(), -1},
			{"an escape that ends a string", TEXT(R"("name":"Eve\\","uid":31)"), TEXT("Eve\\"), 31},
			{"an escape cut short by the closing quote", TEXT(R"("name":"Eve\u00","uid":31)"), FString(), 31},
			{"a raw NUL in a string", Raw("\"name\":\"E\0ve\",\"uid\":31", 22), FString(), 31},
			{"a raw NUL in a number", Raw("\"name\":\"Eve\",\"uid\":3\0" "1", 22), TEXT("Eve"), -1},
		};
	}

	// Count machines in the room whose hellos fill each of their five texts (name, avatar, hands,
	// voice) with Chars escapes of six bytes, far past what a long welcome keeps of a field; empty
	// when one was not welcomed. On a relay that tells only a newcomer of the others, so that their
	// own welcomes stay short.
	inline std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> FilledCrowd(const std::string& Url, const std::string& Room, int32 Count, int32 Chars = 5000)
	{
		std::string Text;
		for (int32 Char = 0; Char < Chars; ++Char)
		{
			Text += "\\u0041";
		}
		std::string Hello = "{\"t\":\"hello\",\"room\":\"" + Room + "\"";
		for (const char* Field : {"name", "avatar", "lhand", "rhand", "voice"})
		{
			Hello += std::string(",\"") + Field + "\":\"" + Text + "\"";
		}
		Hello += "}";
		std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Crowd;
		for (int32 Machine = 0; Machine < Count; ++Machine)
		{
			Crowd.push_back(std::make_unique<VornicTest::FWebSocketTestClient>(Url));
			Crowd.back()->Send(Hello);
		}
		for (const std::unique_ptr<VornicTest::FWebSocketTestClient>& Machine : Crowd)
		{
			if (Machine->WaitFor("\"welcome\"", 30.0).empty())
			{
				return {};
			}
		}
		return Crowd;
	}

	// A frame a guest forges, and the log line each receiver writes for it (once, however often it
	// comes), on that many receivers.
	struct FForgedFrame
	{
		const TCHAR* What;
		FString Text;
		const TCHAR* Logged;
		int32 Receivers = 2;
	};

	// Sends every frame twice, then the guest's own harmless frame for that step (MarkText); once
	// Marked says every receiver has read it, Check compares what they know with what they knew.
	// Afterwards each log line was written once per receiver.
	inline void SendForged(FRelayGuest& Guest, std::initializer_list<FForgedFrame> Frames, TFunctionRef<FString(int32)> MarkText,
		TFunctionRef<bool(int32)> Marked, TFunctionRef<void(const FForgedFrame&)> Check)
	{
		FScopedLogCapture Log;
		int32 Mark = 0;
		for (const FForgedFrame& Frame : Frames)
		{
			Guest.Send(Frame.Text);
			Guest.Send(Frame.Text);
			Guest.Send(MarkText(++Mark));
			ASSERT_TRUE(VornicTests::PumpUntil([&] { return Marked(Mark); })) << TCHAR_TO_UTF8(Frame.What);
			Check(Frame);
		}
		TMap<FString, int32> Lines;
		for (const FForgedFrame& Frame : Frames)
		{
			Lines.Add(Frame.Logged, Frame.Receivers);
		}
		for (const TPair<FString, int32>& Line : Lines)
		{
			EXPECT_EQ(Log.CountMatching(*Line.Key), Line.Value) << TCHAR_TO_UTF8(*Line.Key);
		}
	}
}
