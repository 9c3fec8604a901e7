#include "Tools/VornicDrawingManager.h"

#include "Engine/World.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicNewStroke.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicDrawing, Log, All);

AVornicDrawingManager::AVornicDrawingManager()
{
	bReplicates = true;
	bAlwaysRelevant = true;
	NetPriority = 2.0f;
}

AVornicDrawingManager* AVornicDrawingManager::Get(const UObject* WorldContext)
{
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!IsValid(State) || State->IsActorBeingDestroyed())
	{
		return nullptr;
	}
	AVornicDrawingManager* Manager = State->GetDrawingManager();
	return IsValid(Manager) && !Manager->IsActorBeingDestroyed() ? Manager : nullptr;
}

bool AVornicDrawingManager::TakeSegment(int32 UserID)
{
	int32& Held = SegmentsByUser.FindOrAdd(UserID);
	if (MaxSegmentsPerUser > 0 && Held >= MaxSegmentsPerUser)
	{
		if (!UsersAtAllowance.Contains(UserID))
		{
			UsersAtAllowance.Add(UserID);
			UE_LOG(LogVornicDrawing, Warning, TEXT("User %d holds %d stroke segments, the most a user may: further segments are refused"), UserID, Held);
		}
		return false;
	}
	++Held;
	return true;
}

void AVornicDrawingManager::ReturnSegments(int32 UserID, int32 Count)
{
	if (int32* Held = SegmentsByUser.Find(UserID))
	{
		*Held = FMath::Max(0, *Held - Count);
		if (*Held < MaxSegmentsPerUser)
		{
			UsersAtAllowance.Remove(UserID);
		}
	}
}

AVornicNewStroke* AVornicDrawingManager::SpawnStroke(const FGuid& Guid, int32 UserID, FColor Color)
{
	UWorld* World = GetWorld();
	AVornicNewStroke* Stroke = World ? World->SpawnActor<AVornicNewStroke>() : nullptr;
	if (!Stroke)
	{
		return nullptr;
	}
	Stroke->StrokeGUID = Guid;
	Stroke->UserID = UserID;
	Stroke->PlayerColor = Color;
	StrokesByGuid.Add(Guid, Stroke);
	return Stroke;
}

AVornicNewStroke* AVornicDrawingManager::CreateNewStroke(const FGuid& StrokeGUID, int32 UserID, FColor PlayerColor)
{
	// A key that already names a live stroke keeps that stroke rather than leaving it unindexed.
	if (AVornicNewStroke* Existing = GetStrokeByGUID(StrokeGUID); Existing && !Existing->IsActorBeingDestroyed())
	{
		return Existing;
	}
	return SpawnStroke(StrokeGUID, UserID, PlayerColor);
}

AVornicNewStroke* AVornicDrawingManager::CreateNewStrokeFromPoints(TArray<FVector> Points)
{
	if (Points.Num() < 2)
	{
		return nullptr;
	}
	AVornicNewStroke* Stroke = SpawnStroke(FGuid::NewGuid(), -1, FColor(0, 0, 255, 255));
	if (!Stroke)
	{
		return nullptr;
	}
	for (int32 Index = 1; Index < Points.Num(); ++Index)
	{
		Stroke->AddSegment(Points[Index - 1], Points[Index]);
	}
	return Stroke;
}

AVornicNewStroke* AVornicDrawingManager::GetStrokeByGUID(const FGuid& Guid) const
{
	AVornicNewStroke* const* Found = StrokesByGuid.Find(Guid);
	return Found && IsValid(*Found) ? *Found : nullptr;
}

void AVornicDrawingManager::DeleteStroke(const FGuid& Guid)
{
	if (GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	DeleteStroke_Internal(Guid);
	Clients_DeleteStroke(Guid);
}

void AVornicDrawingManager::Clients_DeleteStroke_Implementation(const FGuid& Guid)
{
	if (GetLocalRole() != ROLE_Authority)
	{
		DeleteStroke_Internal(Guid);
	}
}

void AVornicDrawingManager::DeleteStroke_Internal(const FGuid& Guid)
{
	AVornicNewStroke* const* Found = StrokesByGuid.Find(Guid);
	if (!Found)
	{
		return;
	}
	AVornicNewStroke* Stroke = *Found;
	if (IsValid(Stroke) && !Stroke->IsActorBeingDestroyed())
	{
		Stroke->Destroy();
	}
	OnStrokeRemoved.Broadcast(Guid);
	StrokesByGuid.Remove(Guid);
}
