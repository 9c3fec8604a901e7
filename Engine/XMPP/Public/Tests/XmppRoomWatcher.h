// A member of a chat room on the test server that records the JSON bodies sent there, for tests
// that check what another client said in the room.
#pragma once

#include "Dom/JsonObject.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/XmppTestServer.h"
#include "XmppModule.h"

namespace VornicXmppTests
{
	class FXmppRoomWatcher
	{
	public:
		struct FMessage
		{
			FString Sender;
			TSharedPtr<FJsonObject> Body;
			FString QueueType() const { return Body ? Body->GetStringField(TEXT("queue_type")) : FString(); }
		};

		~FXmppRoomWatcher()
		{
			if (Connection)
			{
				FVornicXmppModule::Get().RemoveConnection(Connection.ToSharedRef());
			}
		}

		// Logs the user in on the test server (password "<user>-pw") and joins the room; false when
		// either does not happen in time.
		bool Join(const FXmppTestServer& Server, const FString& User, const FString& Room)
		{
			Connection = FVornicXmppModule::Get().CreateConnection(User);
			FXmppServerSettings Settings;
			Settings.ServerAddr = TEXT("127.0.0.1");
			Settings.ServerPort = Server.GetPort();
			Settings.Domain = TEXT("localhost");
			Connection->SetServer(Settings);
			bool bLoggedIn = false;
			bool bJoined = false;
			// Both handlers hold the locals: they go before this call returns.
			const FDelegateHandle Login =
				Connection->OnLoginComplete().AddLambda([&bLoggedIn](const FString&, bool bSuccess, const FString&) { bLoggedIn = bSuccess; });
			const FDelegateHandle Joining = Connection->MultiUserChat()->OnJoinPublicRoom().AddLambda(
				[&bJoined](const TSharedRef<IXmppConnection>&, bool bSuccess, const FString&, const FString&) { bJoined = bSuccess; });
			Connection->MultiUserChat()->OnRoomChatReceived().AddLambda(
				[this](const TSharedRef<IXmppConnection>&, const FString&, const FString& Sender, const TSharedRef<FXmppChatMessage>& Chat) {
					FMessage Message;
					Message.Sender = Sender;
					FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Chat->Body), Message.Body);
					Heard.Add(Message);
				});
			Connection->Login(User, User + TEXT("-pw"));
			const bool bInRoom = PumpUntil([&bLoggedIn] { return bLoggedIn; }, 15.0) && Connection->MultiUserChat()->JoinPublicRoom(Room, User) &&
				PumpUntil([&bJoined] { return bJoined; }, 15.0);
			Connection->OnLoginComplete().Remove(Login);
			Connection->MultiUserChat()->OnJoinPublicRoom().Remove(Joining);
			return bInRoom;
		}

		TArray<FMessage> HeardOfType(const TCHAR* QueueType) const
		{
			return Heard.FilterByPredicate([QueueType](const FMessage& Message) { return Message.QueueType() == QueueType; });
		}

		TArray<FMessage> Heard;

	private:
		TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Connection;
	};
}
