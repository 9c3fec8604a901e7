#include "Tools/VornicNewStroke.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Net/UnrealNetwork.h"
#include "TimerManager.h"
#include "Tools/VornicDrawingManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicStroke, Log, All);

void FStrokeSegment::PostReplicatedAdd(const FStrokeSegmentArray& InArraySerializer)
{
	if (AVornicNewStroke* Stroke = InArraySerializer.Owner)
	{
		Stroke->OnSegmentAdded.Broadcast(Stroke->StrokeGUID, *this);
	}
}

AVornicNewStroke::AVornicNewStroke()
{
	bReplicates = true;
	bAlwaysRelevant = true;
	NetPriority = 0.5f;
}

void AVornicNewStroke::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicNewStroke, SegmentArray);
	DOREPLIFETIME(AVornicNewStroke, StrokeGUID);
	DOREPLIFETIME(AVornicNewStroke, UserID);
	DOREPLIFETIME(AVornicNewStroke, PlayerColor);
}

void AVornicNewStroke::PostNetInit()
{
	Super::PostNetInit();
	SegmentArray.Owner = this;
	AddSelfToManager();
}

void AVornicNewStroke::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (bCountedForUser || CountedSegments > 0)
	{
		if (AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this))
		{
			Manager->ReturnStroke(UserID, bCountedForUser, CountedSegments);
		}
		bCountedForUser = false;
		CountedSegments = 0;
	}
	Super::EndPlay(EndPlayReason);
}

bool AVornicNewStroke::AddSegment(const FVector& Start, const FVector& End)
{
	// A user's strokes hold a bounded number of segments together; strokes of saved drawings
	// (user -1) belong to nobody and come from a document's own bounded reading.
	if (UserID >= 0)
	{
		AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
		if (Manager != nullptr && !Manager->TakeSegment(UserID))
		{
			return false;
		}
		CountedSegments += Manager != nullptr ? 1 : 0;
	}
	FStrokeSegment& Segment = SegmentArray.Items.AddDefaulted_GetRef();
	Segment.Start = Start;
	Segment.End = End;
	SegmentArray.MarkItemDirty(Segment);
	return true;
}

void AVornicNewStroke::NotifySegmentAdded(const FStrokeSegment& Segment)
{
	OnSegmentAdded.Broadcast(StrokeGUID, Segment);
}

TArray<FVector> AVornicNewStroke::ConvertToPointsArray() const
{
	TArray<FVector> Points;
	if (SegmentArray.Items.Num() > 0)
	{
		Points.Add(SegmentArray.Items[0].Start);
	}
	for (const FStrokeSegment& Segment : SegmentArray.Items)
	{
		Points.Add(Segment.End);
	}
	return Points;
}

void AVornicNewStroke::AddSelfToManager()
{
	if (IsActorBeingDestroyed() || !GetWorld())
	{
		return;
	}
	if (AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this))
	{
		Manager->StrokesByGuid.Add(StrokeGUID, this);
		Manager->OnStrokeAdded.Broadcast(StrokeGUID);
		return;
	}
	// The game state or its manager has not arrived yet: try again shortly.
	if (!bReportedMissingManager)
	{
		bReportedMissingManager = true;
		UE_LOG(LogVornicStroke, Warning, TEXT("AVornicNewStroke::AddSelfToManager Invalid DrawingManager"));
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(-1, 12.f, FColor::Red, TEXT("AVornicNewStroke::AddSelfToManager Invalid DrawingManager"));
		}
	}
	GetWorld()->GetTimerManager().SetTimer(RegisterRetryHandle, this, &AVornicNewStroke::AddSelfToManager, 0.1f, false);
}
