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

bool AVornicDrawingManager::FUserAllowance::Take(int32 UserID, int32 Max, const TCHAR* What)
{
	int32& Count = Held.FindOrAdd(UserID);
	if (Max > 0 && Count >= Max)
	{
		if (!Told.Contains(UserID))
		{
			Told.Add(UserID);
			UE_LOG(LogVornicDrawing, Warning, TEXT("User %d holds %d %s, the most a user may: further ones are refused"), UserID, Count, What);
		}
		return false;
	}
	++Count;
	return true;
}

void AVornicDrawingManager::FUserAllowance::Give(int32 UserID, int32 Count, int32 Max)
{
	if (int32* Found = Held.Find(UserID))
	{
		*Found = FMath::Max(0, *Found - Count);
		if (*Found < Max)
		{
			Told.Remove(UserID);
		}
	}
}

bool AVornicDrawingManager::TakeSegment(int32 UserID)
{
	return Segments.Take(UserID, MaxSegmentsPerUser, TEXT("stroke segments"));
}

void AVornicDrawingManager::ReturnStroke(int32 UserID, bool bCountedStroke, int32 SegmentCount)
{
	Strokes.Give(UserID, bCountedStroke ? 1 : 0, MaxStrokesPerUser);
	Segments.Give(UserID, SegmentCount, MaxSegmentsPerUser);
}

AVornicNewStroke* AVornicDrawingManager::SpawnStroke(const FGuid& Guid, int32 UserID, FColor Color)
{
	UWorld* World = GetWorld();
	// Strokes of saved drawings and relay peers (user -1) are bounded where they are read.
	if (!World || (UserID >= 0 && !Strokes.Take(UserID, MaxStrokesPerUser, TEXT("strokes"))))
	{
		return nullptr;
	}
	AVornicNewStroke* Stroke = World->SpawnActor<AVornicNewStroke>();
	if (!Stroke)
	{
		Strokes.Give(UserID, 1, MaxStrokesPerUser);
		return nullptr;
	}
	Stroke->bCountedForUser = UserID >= 0;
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
