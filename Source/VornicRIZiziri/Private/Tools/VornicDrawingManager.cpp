#include "Tools/VornicDrawingManager.h"

#include "Engine/World.h"
#include "Tools/VornicNewStroke.h"

AVornicDrawingManager::AVornicDrawingManager()
{
	bReplicates = true;
}

AVornicNewStroke* AVornicDrawingManager::CreateNewStrokeFromPoints(TArray<FVector> Points)
{
	UWorld* World = GetWorld();
	if (Points.Num() < 2 || !World)
	{
		return nullptr;
	}
	AVornicNewStroke* Stroke = World->SpawnActor<AVornicNewStroke>();
	if (!Stroke)
	{
		return nullptr;
	}
	Stroke->StrokeGUID = FGuid::NewGuid();
	Stroke->UserID = -1;
	Stroke->PlayerColor = FColor(0, 0, 255, 255);
	for (int32 Index = 1; Index < Points.Num(); ++Index)
	{
		Stroke->AddSegment(Points[Index - 1], Points[Index]);
	}
	StrokesByGuid.Add(Stroke->StrokeGUID, Stroke);
	return Stroke;
}

AVornicNewStroke* AVornicDrawingManager::GetStrokeByGUID(const FGuid& Guid) const
{
	AVornicNewStroke* const* Found = StrokesByGuid.Find(Guid);
	return Found && IsValid(*Found) ? *Found : nullptr;
}
