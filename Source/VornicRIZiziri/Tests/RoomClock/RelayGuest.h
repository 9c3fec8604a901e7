// A guest on the test relay that writes its frames by hand: it says hello to a room and then sends
// any text as it is (escaped names, names given twice, messages only the relay may write), as a
// hostile machine would. The relay stamps its sender on everything it forwards.
#pragma once

#include "Collab/VornicCollab.h"
#include "IWebSocket.h"
#include "Modules/ModuleManager.h"
#include "Tests/GameThreadPump.h"
#include "WebSocketsModule.h"

#include <gtest/gtest.h>

namespace VornicRoomTests
{
	class FRelayGuest
	{
	public:
		// Connects and says hello to the room with the user id; Welcomed says whether the relay
		// answered.
		FRelayGuest(const FString& Url, const FString& Room, int64 UserId)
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
			Socket->Send(FString::Printf(TEXT("{\"t\":\"hello\",\"room\":\"%s\",\"name\":\"Eve\",\"uid\":%lld}"), *Room, static_cast<long long>(UserId)));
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
}
