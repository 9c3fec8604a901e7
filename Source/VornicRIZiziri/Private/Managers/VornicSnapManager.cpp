#include "Managers/VornicSnapManager.h"

#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Misc/ScopeLock.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/VornicSocketNode.h"

double UVornicSnapManager::Now() const
{
	return FPlatformTime::Seconds();
}

void UVornicSnapManager::RegisterSocket(AVornicSocketNode* SocketNode)
{
	FScopeLock Guard(&Lock);
	Sockets.RemoveAll([](const TWeakObjectPtr<AVornicSocketNode>& Entry) { return !Entry.IsValid(); });
	if (SocketNode && !Sockets.Contains(SocketNode))
	{
		Sockets.Add(SocketNode);
	}
}

void UVornicSnapManager::UnregisterSocket(AVornicSocketNode* SocketNode)
{
	FScopeLock Guard(&Lock);
	Sockets.Remove(SocketNode);
}

TArray<AVornicSocketNode*> UVornicSnapManager::GetRegisteredSockets() const
{
	FScopeLock Guard(&Lock);
	TArray<AVornicSocketNode*> Out;
	for (const TWeakObjectPtr<AVornicSocketNode>& Entry : Sockets)
	{
		if (AVornicSocketNode* Socket = Entry.Get())
		{
			Out.Add(Socket);
		}
	}
	return Out;
}

void UVornicSnapManager::ReserveSocket(AVornicSocketNode* SocketNode, AActor* Actor, float Duration)
{
	FScopeLock Guard(&Lock);
	const double Time = Now();
	Reservations.RemoveAll([Time](const FReservation& Entry) { return Entry.End <= Time || !Entry.Socket.IsValid(); });
	Reservations.Add(FReservation{SocketNode, Actor, Time + double(Duration) + 2.0});
}

void UVornicSnapManager::ReleaseGlide(AVornicSocketNode* SocketNode, AActor* Actor)
{
	FScopeLock Guard(&Lock);
	const double Soon = Now() + 0.5;
	for (FReservation& Entry : Reservations)
	{
		if (Entry.Socket.Get() == SocketNode && Entry.Actor.Get() == Actor)
		{
			Entry.End = FMath::Min(Entry.End, Soon);
		}
	}
}

TOptional<double> UVornicSnapManager::GetReservationEnd(const AVornicSocketNode* SocketNode, const AActor* Actor) const
{
	FScopeLock Guard(&Lock);
	for (const FReservation& Entry : Reservations)
	{
		if (Entry.Socket.Get() == SocketNode && Entry.Actor.Get() == Actor)
		{
			return Entry.End;
		}
	}
	return {};
}

AVornicSocketNode* UVornicSnapManager::ResolveSocketNodeFromInternalSnapSocket(const FSnapSocket& Socket)
{
	const UVornicStaticMeshComponent* Component = Cast<UVornicStaticMeshComponent>(Socket.Comp.Get());
	AVornicTransformNode* Owner = Component ? Cast<AVornicTransformNode>(Component->GetOwner()) : nullptr;
	AVornicTransformNode* SocketsParent = IsValid(Owner) ? Owner->GetSocketsParent() : nullptr;
	return SocketsParent ? SocketsParent->GetSocketNodeByName(Socket.FullName) : nullptr;
}
