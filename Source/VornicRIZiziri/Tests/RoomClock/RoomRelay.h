// The relay between room sessions in one test process: every message a machine's session sends
// reaches the sessions of the other machines in sending order, with the sender's peer id as "from",
// when the test delivers. A machine's link can be closed and opened again. The relay checks the
// host's token: it lists the host under the host's account, which every machine's ticket names.
#pragma once

#include "RoomHarness.h"

#include "Collab/VornicCollab.h"
#include "Managers/VornicCollabSceneSession.h"

#include <utility>
#include <vector>

namespace VornicRoomTests
{
	// The relay: every message a machine sends reaches every other machine in sending order, with the
	// sender's peer id as "from", when the room delivers.
	class FTestRelay
	{
	public:
		struct FLink : IVornicRelayLink
		{
			FTestRelay* Relay = nullptr;
			int32 From = 0;
			bool bOpen = true;
			bool IsOpen() const override { return bOpen; }
			bool Send(const TSharedRef<FJsonObject>& Message) override
			{
				if (!bOpen)
				{
					return false;
				}
				Relay->Queue.push_back({From, ToText(Message)});
				return true;
			}
		};

		static constexpr int64 HostAccount = 42;

		TSharedRef<FLink> Join(UVornicCollabSceneSession* Session, int32 PeerId)
		{
			if (Session->Ticket.HostUserId <= 0)
			{
				Session->Ticket.HostUserId = HostAccount;
			}
			const TSharedRef<FLink> Link = MakeShared<FLink>();
			Link->Relay = this;
			Link->From = PeerId;
			Session->SetRelayLink(Link);
			Sessions.push_back({PeerId, Session});
			return Link;
		}

		void Welcome(UVornicCollabSceneSession* Session, int32 PeerId)
		{
			const TSharedRef<FJsonObject> Welcome = MakeShared<FJsonObject>();
			Welcome->SetStringField(TEXT("t"), TEXT("welcome"));
			Welcome->SetNumberField(TEXT("id"), PeerId);
			Session->HandleMessage(Welcome);
		}

		// A welcome after a reconnection, as the relay gives it: the machines in the room are listed
		// (with a catch-up hint naming the first of them when SyncFrom is not -1).
		void Rewelcome(UVornicCollabSceneSession* Session, int32 PeerId, int32 SyncFrom = -1)
		{
			const TSharedRef<FJsonObject> Welcome = MakeShared<FJsonObject>();
			Welcome->SetStringField(TEXT("t"), TEXT("welcome"));
			Welcome->SetNumberField(TEXT("id"), PeerId);
			TArray<TSharedPtr<FJsonValue>> Peers;
			for (const std::pair<int32, UVornicCollabSceneSession*>& Other : Sessions)
			{
				if (Other.first != PeerId)
				{
					Peers.Add(MakeShared<FJsonValueObject>(PeerObject(Other.first, *Other.second)));
				}
			}
			Welcome->SetArrayField(TEXT("peers"), Peers);
			if (SyncFrom != -1)
			{
				Welcome->SetNumberField(TEXT("syncFrom"), SyncFrom);
			}
			Session->HandleMessage(Welcome);
		}

		// Delivers everything sent so far (and what that sends in turn).
		void Deliver()
		{
			while (!Queue.empty())
			{
				const std::pair<int32, FString> Next = Queue.front();
				Queue.erase(Queue.begin());
				Seen.Add(Next.second);
				for (const std::pair<int32, UVornicCollabSceneSession*>& To : Sessions)
				{
					// Read as the relay socket reads a frame.
					const TSharedPtr<FJsonObject> Message = VornicCollab::FromRelayText(Next.second);
					if (To.first != Next.first && Message.IsValid())
					{
						ListHost(*To.second, Next.first);
						Message->SetNumberField(TEXT("from"), Next.first);
						To.second->HandleMessage(Message.ToSharedRef());
					}
				}
			}
		}

		// A machine as the relay lists it: the host under the host's account, checked; a guest under
		// an account of its own, unchecked.
		static TSharedRef<FJsonObject> PeerObject(int32 PeerId, const UVornicCollabSceneSession& Session)
		{
			const TSharedRef<FJsonObject> Peer = MakeShared<FJsonObject>();
			Peer->SetNumberField(TEXT("id"), PeerId);
			Peer->SetNumberField(TEXT("uid"), static_cast<double>(Session.bIsRoomHost ? HostAccount : 1000 + PeerId));
			Peer->SetBoolField(TEXT("verified"), Session.bIsRoomHost);
			return Peer;
		}

		// The host's frames come from a machine the receiver lists under the host's account, as the
		// relay's welcome or join would have listed it (a machine the test added by hand, or none at
		// all, gets the relay's listing; no stand-in is made for it here).
		void ListHost(UVornicCollabSceneSession& To, int32 From) const
		{
			for (const std::pair<int32, UVornicCollabSceneSession*>& Other : Sessions)
			{
				UVornicCollabSceneSession::FPeer* Entry = Other.first == From && Other.second->bIsRoomHost ? &To.Peers.FindOrAdd(From) : nullptr;
				if (Entry && Entry->Peer.Uid <= 0)
				{
					const FVornicRelayPeer Listed = To.RelayAccounts.ReadPeer(PeerObject(From, *Other.second));
					Entry->Peer.Id = From;
					Entry->Peer.Uid = Listed.Uid;
					Entry->Peer.bVerified = Listed.bVerified;
				}
			}
		}

		// The relay tells everybody else that the peer left.
		void Leave(int32 PeerId)
		{
			const TSharedRef<FJsonObject> Leave = MakeShared<FJsonObject>();
			Leave->SetStringField(TEXT("t"), TEXT("leave"));
			Leave->SetNumberField(TEXT("id"), PeerId);
			for (const std::pair<int32, UVornicCollabSceneSession*>& To : Sessions)
			{
				if (To.first != PeerId)
				{
					To.second->HandleMessage(Leave);
				}
			}
		}

		// The messages of a kind that travelled, as parsed objects.
		TArray<TSharedPtr<FJsonObject>> Of(const TCHAR* Kind) const
		{
			TArray<TSharedPtr<FJsonObject>> Out;
			for (const FString& Text : Seen)
			{
				const TSharedPtr<FJsonObject> Message = FromText(Text);
				if (Message.IsValid() && Message->GetStringField(TEXT("k")) == Kind)
				{
					Out.Add(Message);
				}
			}
			return Out;
		}

		std::vector<std::pair<int32, FString>> Queue;
		std::vector<std::pair<int32, UVornicCollabSceneSession*>> Sessions;
		TArray<FString> Seen;
	};
}
