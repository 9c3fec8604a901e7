// A raw-socket joiner of a TCP game server that behaves as the engine client does, for the benchmarks
// that count who gets in: it says its Hello (naming its account and token when it has one), loads its
// map for LoadSeconds once welcomed, sends its Join and is done once the server opens its own
// controller, leaving then. Told the server is busy, before its Welcome or while it loads, it tries
// again as the client does (the client's default BusyRetries times, after BusyRetrySeconds doubled
// each time), showing the proof the answer gave. Closed with nothing said, it gives up. It counts
// its tries and the busy answers it was given before its Welcome and while it loaded.
#pragma once

#include "CoreMinimal.h"
#include "GameNetDriver.h"
#include "RawPeer.h"

#include <chrono>
#include <memory>
#include <string>

namespace BenchJoiners
{
	using FJoinerClock = std::chrono::steady_clock;

	struct FRawViewerJoiner
	{
		FString Id;
		FString Token;
		std::string From;
		int Port = 0;
		FString NameOption = TEXT("Name=Joiner");
		double LoadSeconds = 1.0;

		std::unique_ptr<NetRawPeer::FRawPeer> Peer;
		FJoinerClock::time_point ArrivedAt;
		FJoinerClock::time_point NextTryAt;
		FJoinerClock::time_point WelcomedAt;
		FJoinerClock::time_point JoinedAt;
		FString Proof;
		int32 Tries = 0;
		int32 BusyBeforeWelcome = 0;
		int32 BusyWhileLoading = 0;
		int32 SeenFrames = 0;
		// This try's Welcome, and whether any try was welcomed.
		bool bWelcomed = false;
		bool bEverWelcomed = false;
		bool bJoinSent = false;
		bool bJoined = false;
		bool bGaveUp = false;

		bool IsDone() const { return bJoined || bGaveUp; }
		double SecondsToJoin() const { return std::chrono::duration<double>(JoinedAt - ArrivedAt).count(); }

		void Arrive(FJoinerClock::time_point Now)
		{
			ArrivedAt = Now;
			Try();
		}

		// Stops trying, its connection closed (counted as given up unless it joined).
		void Leave()
		{
			Peer.reset();
			bGaveUp = !bJoined;
		}

		void Step(FJoinerClock::time_point Now)
		{
			using namespace NetRawPeer;
			if (IsDone())
			{
				return;
			}
			if (!Peer)
			{
				if (Now >= NextTryAt)
				{
					Try();
				}
				return;
			}
			Peer->Pump();
			for (; SeenFrames < Peer->Frames.Num(); ++SeenFrames)
			{
				const TArray<uint8>& Frame = Peer->Frames[SeenFrames];
				FString NewProof;
				if (IsBusyAnswer(Frame, NewProof))
				{
					++(bWelcomed ? BusyWhileLoading : BusyBeforeWelcome);
					Proof = NewProof;
					Retry(Now);
					return;
				}
				if (KindOf(Frame) == EWire::Welcome && !bWelcomed)
				{
					bWelcomed = true;
					bEverWelcomed = true;
					WelcomedAt = Now;
				}
				if (KindOf(Frame) == EWire::ActorOpen && bJoinSent)
				{
					UE::Net::Private::FNetReader Reader(Frame);
					Reader.ReadU8();
					Reader.ReadU32();
					Reader.ReadString();
					Reader.ReadString();
					if (Reader.ReadU8() == ROLE_AutonomousProxy)
					{
						bJoined = true;
						JoinedAt = Now;
						Peer.reset();
						return;
					}
				}
			}
			if (bWelcomed && !bJoinSent && Now - WelcomedAt >= std::chrono::duration<double>(LoadSeconds))
			{
				UE::Net::Private::FNetWriter Join = KindMessage(EWire::Join);
				Join.WriteString(Id);
				Join.WriteString(Token);
				Peer->QueueFrame(Join);
				bJoinSent = true;
			}
			if (Peer->IsClosed())
			{
				bGaveUp = true;
				Peer.reset();
			}
		}

	private:
		void Try()
		{
			++Tries;
			SeenFrames = 0;
			bWelcomed = false;
			bJoinSent = false;
			Peer = std::make_unique<NetRawPeer::FRawPeer>();
			Peer->Connect(Port, From.c_str());
			Peer->QueueFrame(NetRawPeer::ShowingHelloMessage({NameOption}, Proof, Id, Token));
		}

		void Retry(FJoinerClock::time_point Now)
		{
			Peer.reset();
			const FGameNetDriverLimits Viewer;
			if (Tries > Viewer.BusyRetries)
			{
				bGaveUp = true;
				return;
			}
			NextTryAt = Now + std::chrono::duration_cast<FJoinerClock::duration>(std::chrono::duration<double>(Viewer.BusyRetrySeconds * double(int64(1) << (Tries - 1))));
		}
	};
}
