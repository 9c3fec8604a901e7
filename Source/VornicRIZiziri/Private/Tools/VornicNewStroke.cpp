#include "Tools/VornicNewStroke.h"

#include "Net/UnrealNetwork.h"

AVornicNewStroke::AVornicNewStroke()
{
	bReplicates = true;
	bAlwaysRelevant = true;
	NetPriority = 0.5f;
}

void AVornicNewStroke::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicNewStroke, Segments);
	DOREPLIFETIME(AVornicNewStroke, StrokeGUID);
	DOREPLIFETIME(AVornicNewStroke, UserID);
	DOREPLIFETIME(AVornicNewStroke, PlayerColor);
}

TArray<FVector> AVornicNewStroke::ConvertToPointsArray() const
{
	TArray<FVector> Points;
	if (Segments.Num() > 0)
	{
		Points.Add(Segments[0].Start);
	}
	for (const FStrokeSegment& Segment : Segments)
	{
		Points.Add(Segment.End);
	}
	return Points;
}
