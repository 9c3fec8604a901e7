/*
 * Keeps the list of live users and the host among them, and feeds that list to the registered user
 * queries. Init ties TraverseAllUsers to the game state's pre-start delegate; each pass rebuilds
 * Users and HostUser from the world's player controllers and then has the queries evaluate the
 * result. LocalUserIn and Ordered work on a set handed to them and leave the manager's own state
 * alone.
 */
#include "Managers/VornicUserQueryManager.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "GameFramework/PlayerState.h"
#include "Managers/VornicCollabSceneSession.h"
#include "System/VornicViewerGameState.h"

namespace
{
	bool IsLiveUser(const AVornicController* User)
	{
		return IsValid(User) && !User->IsActorBeingDestroyed();
	}
}

void UVornicUserQueryManager::Init(AVornicViewerGameState* GameState)
{
	// The users are known before anything that the scene start sets off asks for them.
	if (IsValid(GameState) && !GameState->PreSceneStartDelegate.IsBoundToObject(this))
	{
		// The bound check above makes a repeated Init with the same game state harmless; a second
		// binding would run the traversal twice for one start.
		GameState->PreSceneStartDelegate.AddUObject(this, &UVornicUserQueryManager::TraverseAllUsers);
	}
}

void UVornicUserQueryManager::BeginDestroy()
{
	Registry.UnbindAll();
	Super::BeginDestroy();
}

void UVornicUserQueryManager::AddQuery(const TSharedPtr<FVornicUserQuery>& Query)
{
	Registry.Add(Query, GetWorld());
}

TSharedPtr<FVornicUserQuery> UVornicUserQueryManager::GetQuery(const FVornicGUID& Key) const
{
	return Registry.Find(Key);
}

void UVornicUserQueryManager::TraverseAllUsers()
{
	UWorld* World = GetWorld();
	if (!IsValid(World))
	{
		return;
	}
	// Counts only passes that had a valid world, since the early return comes first.
	++NumTraversals;
	Users.Reset();
	HostUser = nullptr;
	const bool bRelay = UVornicCollabSceneSession::IsRelaySession(World);
	// Outside a relay session only a standalone world makes the local user host here; in other net
	// modes the host is found through IsHostUser alone.
	const bool bHostHere = bRelay ? UVornicCollabSceneSession::IsRoomHostOrSolo(World) : World->GetNetMode() == NM_Standalone;
	for (const TWeakObjectPtr<AActor>& Each : World->GetPlayerControllerActors())
	{
		AVornicController* User = Cast<AVornicController>(Each.Get());
		if (!IsLiveUser(User))
		{
			continue;
		}
		Users.Add(User);
		// The local user hosts a standalone scene, or a room in which this machine is the host; any
		// user whose player state carries the host flag (a remote host on a client) hosts too. A later
		// user that qualifies replaces an earlier one.
		if ((bHostHere && IsLocalUser(User)) || User->IsHostUser())
		{
			HostUser = User;
		}
	}
	// A copy is walked, so a query that adds or removes queries while it is evaluated cannot
	// disturb the loop.
	const TArray<TSharedPtr<FVornicUserQuery>> Now = Registry.List;
	for (const TSharedPtr<FVornicUserQuery>& Query : Now)
	{
		if (Query)
		{
			Query->EvaluateAllUsers(Users);
		}
	}
}

bool UVornicUserQueryManager::LocalUserIn(const TSet<TWeakObjectPtr<AVornicController>>& InUsers)
{
	for (const TWeakObjectPtr<AVornicController>& Each : InUsers)
	{
		if (IsLocalUser(Each.Get()))
		{
			return true;
		}
	}
	return false;
}

bool UVornicUserQueryManager::IsLocalUser(const AVornicController* User)
{
	return IsLiveUser(User) && User->IsLocalPlayerController() && !User->IsCollabProxy();
}

TArray<AVornicController*> UVornicUserQueryManager::Ordered(const TSet<TWeakObjectPtr<AVornicController>>& InUsers)
{
	TArray<TPair<int32, AVornicController*>> ById;
	for (const TWeakObjectPtr<AVornicController>& Each : InUsers)
	{
		AVornicController* User = Each.Get();
		if (!IsLiveUser(User))
		{
			continue;
		}
		// A user with neither an active session nor a player state keeps -1 and sorts ahead of ids
		// from 0 up: ids 7, none and 2 come out as none, 2, 7. Users with equal ids have no fixed
		// order between them.
		int32 PeerId = -1;
		if (const UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(User))
		{
			PeerId = Session->PeerIdOf(User);
		}
		else if (const APlayerState* State = User->PlayerState)
		{
			PeerId = State->GetPlayerId();
		}
		ById.Add({PeerId, User});
	}
	ById.Sort([](const TPair<int32, AVornicController*>& A, const TPair<int32, AVornicController*>& B) { return A.Key < B.Key; });
	TArray<AVornicController*> Result;
	for (const TPair<int32, AVornicController*>& Entry : ById)
	{
		Result.Add(Entry.Value);
	}
	return Result;
}
