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
	// A room holds thousands of strokes that no longer change: each is sent to every member once,
	// and again only when a segment is added.
	NetDormancy = DORM_DormantAll;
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
			Manager->ReturnStroke(Holder, bCountedForUser, CountedSegments);
		}
		bCountedForUser = false;
		CountedSegments = 0;
	}
	Super::EndPlay(EndPlayReason);
}

bool AVornicNewStroke::AddSegment(const FVector& Start, const FVector& End)
{
	// A holder's strokes hold a bounded number of segments together; strokes of saved drawings
	// (user -1) belong to nobody and come from a document's own bounded reading. A stroke that the
	// manager gave no holder counts against its user.
	if (UserID >= 0)
	{
		if (Holder.IsEmpty())
		{
			Holder = AVornicDrawingManager::HolderOfUser(UserID);
		}
		AVornicDrawingManager* Manager = AVornicDrawingManager::Get(this);
		if (Manager != nullptr && !Manager->TakeSegment(Holder, this))
		{
			return false;
		}
		CountedSegments += Manager != nullptr ? 1 : 0;
	}
	// Grown by half, from a few: a room holds tens of thousands of strokes of some segments each.
	TArray<FStrokeSegment>& Items = SegmentArray.Items;
	if (Items.Num() == Items.Max())
	{
		Items.Reserve(Items.Num() + Items.Num() / 2 + 4);
	}
	FStrokeSegment& Segment = Items.AddDefaulted_GetRef();
	Segment.Start = Start;
	Segment.End = End;
	SegmentArray.MarkItemDirty(Segment);
	FlushNetDormancy();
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
