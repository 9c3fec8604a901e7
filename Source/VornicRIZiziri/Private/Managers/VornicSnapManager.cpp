/*
 * Holds the settings of the socket snapping search and decides whether a socket is already
 * occupied. Socket nodes are registered by weak pointer, and a part gliding towards a socket
 * reserves it for a limited time. The search receives a copy of the settings, whose callback leads
 * back to IsSocketTaken, which checks the reservations first and then the registered sockets lying
 * at the same place. SocketsLock guards the settings, the registered sockets and the reservations.
 */
#include "Managers/VornicSnapManager.h"

#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Misc/ScopeLock.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/VornicSocketNode.h"

namespace
{
	// Whether a socket's name part mates with the name part of a socket name.
	bool PairsWith(const FSnapSocket& Socket, FName SocketName)
	{
		FString Name;
		FString Rest;
		UMSSRBPLibrary::SplitName(SocketName.ToString(), Name, Rest);
		return UMSSRBPLibrary::MatchName(Socket.Name, Name);
	}
}

UVornicSnapManager::UVornicSnapManager()
{
	CreateDefaultSnapSettings();
}

void UVornicSnapManager::CreateDefaultSnapSettings()
{
	FScopeLock Guard(&SocketsLock);
	// Distances are stored in world units, while the setters take values a hundred times smaller:
	// 200 here equals SetSearchDistance(2.0), and the radius of 50 equals
	// SetObstructionDistance(0.5).
	SnapSettings.SearchDist = 200.0;
	SnapSettings.MaxAngle = 75.0;
	SnapSettings.bSnapAttachedToo = true;
	SnapSettings.bSnapOpenOnly = true;
	SnapSettings.OpenCheckRadius = 50.0;
	// A snap keeps the part's own scale: no axis takes the sockets' scale difference.
	SnapSettings.DefaultScaleSnap = FVector::ZeroVector;
	// Scene nodes carry their sockets on their own mesh components and on boxes.
	SnapSettings.SourceComponentClasses = {UVornicStaticMeshComponent::StaticClass(), UBoxComponent::StaticClass()};
	SnapSettings.TargetComponentClasses = SnapSettings.SourceComponentClasses;
	// Copies of the settings leave this object through GetSnapSettings, so the callback may
	// outlive the manager. The weak pointer then makes it answer that the socket is free.
	TWeakObjectPtr<UVornicSnapManager> Weak(this);
	SnapSettings.IsSocketTakenFunc = [Weak](const FSnapSocket& Socket, const TSet<const AActor*>& Ignored) {
		const UVornicSnapManager* Manager = Weak.Get();
		return Manager && Manager->IsSocketTaken(Socket, Ignored);
	};
}

void UVornicSnapManager::SetMaxAngle(double Angle)
{
	FScopeLock Guard(&SocketsLock);
	SnapSettings.MaxAngle = double(float(Angle));
}

void UVornicSnapManager::SetSearchDistance(double Distance)
{
	FScopeLock Guard(&SocketsLock);
	SnapSettings.SearchDist = double(float(Distance * 100.0));
}

void UVornicSnapManager::SetObstructionDistance(double Distance)
{
	FScopeLock Guard(&SocketsLock);
	// A distance of zero turns the occupancy restriction off instead of searching with an empty
	// radius.
	SnapSettings.bSnapOpenOnly = Distance > 0.0001;
	SnapSettings.OpenCheckRadius = double(float(Distance * 100.0));
}

FSnapSettings UVornicSnapManager::GetSnapSettings() const
{
	FScopeLock Guard(&SocketsLock);
	return SnapSettings;
}

void UVornicSnapManager::RegisterSocket(AVornicSocketNode* Node)
{
	FScopeLock Guard(&SocketsLock);
	// Dead entries are pruned on each registration, which keeps the list from growing. A null node
	// therefore only prunes, and a repeated node is not added twice.
	RegisteredSockets.RemoveAll([](const TWeakObjectPtr<AVornicSocketNode>& Entry) { return !Entry.IsValid(); });
	if (Node && !RegisteredSockets.Contains(Node))
	{
		RegisteredSockets.Add(Node);
	}
}

void UVornicSnapManager::UnregisterSocket(AVornicSocketNode* Node)
{
	FScopeLock Guard(&SocketsLock);
	RegisteredSockets.Remove(Node);
}

TArray<AVornicSocketNode*> UVornicSnapManager::GetRegisteredSockets() const
{
	FScopeLock Guard(&SocketsLock);
	TArray<AVornicSocketNode*> Out;
	for (const TWeakObjectPtr<AVornicSocketNode>& Entry : RegisteredSockets)
	{
		if (AVornicSocketNode* Socket = Entry.Get())
		{
			Out.Add(Socket);
		}
	}
	return Out;
}

void UVornicSnapManager::ReserveSocket(AVornicSocketNode* Node, const AActor* Actor, float Duration)
{
	FScopeLock Guard(&SocketsLock);
	const double Now = FPlatformTime::Seconds();
	Glides.RemoveAll([Now](const FGlide& Entry) { return Entry.ExpireTime <= Now || !Entry.Socket.IsValid(); });
	// The reservation outlasts the glide by two seconds: a 0.5 second glide reserved at time 10
	// expires at 12.5 unless it is released earlier.
	Glides.Add(FGlide{Node, Actor, Now + double(Duration) + 2.0});
}

void UVornicSnapManager::ReleaseGlide(AVornicSocketNode* Node, const AActor* Actor)
{
	FScopeLock Guard(&SocketsLock);
	const double Soon = FPlatformTime::Seconds() + 0.5;
	for (FGlide& Entry : Glides)
	{
		if (Entry.Socket.Get() == Node && Entry.Actor == Actor)
		{
			// Release leaves a grace of at most half a second and never extends a reservation.
			// With an expiry of 12.5, a release at 10.6 gives 11.1, while one at 12.3 leaves 12.5.
			Entry.ExpireTime = FMath::Min(Entry.ExpireTime, Soon);
		}
	}
}

TOptional<double> UVornicSnapManager::GetReservationEnd(const AVornicSocketNode* Node, const AActor* Actor) const
{
	FScopeLock Guard(&SocketsLock);
	for (const FGlide& Entry : Glides)
	{
		if (Entry.Socket.Get() == Node && Entry.Actor == Actor)
		{
			// Expired entries stay listed until the next ReserveSocket call, so the returned time
			// may already lie in the past and must be compared with FPlatformTime::Seconds.
			return Entry.ExpireTime;
		}
	}
	return {};
}

bool UVornicSnapManager::IsSocketTaken(const FSnapSocket& Socket, const TSet<const AActor*>& IgnoredActors) const
{
	const AVornicSocketNode* Node = ResolveSocketNodeFromInternalSnapSocket(Socket);
	if (!IsValid(Node))
	{
		return false;
	}
	const AVornicTransformNode* OwnParent = Node->GetParentNode();
	const FVector Dir = Socket.T.GetRotation().Rotator().Vector();
	const FVector Loc = Socket.T.GetTranslation();

	FScopeLock Guard(&SocketsLock);
	// Two sockets mate when they face each other. With a MaxAngle of 75 the limit is cos(105°),
	// about -0.26: a head-on pair with a dot product of -1 counts as seated, a perpendicular pair
	// with 0 does not.
	const float CosLimit = FMath::Cos(float(180.0 - SnapSettings.MaxAngle) * 0.017453292f);
	const double Now = FPlatformTime::Seconds();
	for (const FGlide& Glide : Glides)
	{
		if (Glide.ExpireTime > Now && Glide.Socket.Get() == Node && (IgnoredActors.Num() == 0 || !IgnoredActors.Contains(Glide.Actor)))
		{
			return true;
		}
	}
	for (const TWeakObjectPtr<AVornicSocketNode>& Entry : RegisteredSockets)
	{
		const AVornicSocketNode* Seated = Entry.Get();
		if (!IsValid(Seated) || Seated == Node || !Seated->IsSocketEnabled() || (IgnoredActors.Num() > 0 && IgnoredActors.Contains(Seated)))
		{
			continue;
		}
		const AVornicTransformNode* Parent = Seated->GetParentNode();
		// Sockets of the same parent never occupy one another, and hidden or ignored parents do
		// not block.
		if (!IsValid(Parent) || Parent == OwnParent || (IgnoredActors.Num() > 0 && IgnoredActors.Contains(Parent)) || !Parent->IsNodeVisible())
		{
			continue;
		}
		if (!SnapSettings.bIgnoreSocketName && !PairsWith(Socket, Seated->GetSocketName()))
		{
			continue;
		}
		const FTransform At = Parent->GetSocketTransform(Seated->GetSocketName(), RTS_World);
		if (FVector::Dist(Loc, At.GetTranslation()) > 1.0)
		{
			continue;
		}
		if (FVector::DotProduct(At.GetRotation().Rotator().Vector(), Dir) >= double(CosLimit))
		{
			continue;
		}
		return true;
	}
	return false;
}

// Only sockets on a UVornicStaticMeshComponent resolve to a node. A socket on a box gives null,
// which IsSocketTaken reports as free.
AVornicSocketNode* UVornicSnapManager::ResolveSocketNodeFromInternalSnapSocket(const FSnapSocket& Socket)
{
	const UVornicStaticMeshComponent* Component = Cast<UVornicStaticMeshComponent>(Socket.Comp.Get());
	if (!IsValid(Component))
	{
		return nullptr;
	}
	AVornicTransformNode* Owner = Cast<AVornicTransformNode>(Component->GetOwner());
	AVornicTransformNode* SocketsParent = IsValid(Owner) ? Owner->GetSocketsParent() : nullptr;
	return IsValid(SocketsParent) ? SocketsParent->GetSocketNodeByName(Socket.FullName) : nullptr;
}
