#include "DrawDebugHelpers.h"

#include "Engine/World.h"
#include "Math/RotationMatrix.h"

namespace
{
	// The lines of each world that has any, aged as the world ticks and dropped with the world
	// (keyed weakly: a new world made where an old one was does not inherit its lines).
	struct FDebugLineStore
	{
		TMap<TWeakObjectPtr<const UWorld>, TArray<FBatchedLine>> Lines;

		FDebugLineStore()
		{
			FWorldDelegates::OnWorldTickStart.AddLambda([this](UWorld* World, ELevelTick, float DeltaSeconds) { Age(World, DeltaSeconds); });
			FWorldDelegates::OnWorldCleanup.AddLambda([this](UWorld* World, bool, bool) { Lines.Remove(TWeakObjectPtr<const UWorld>(World)); });
			FWorldDelegates::OnPreWorldFinishDestroy.AddLambda([this](UWorld* World) { Lines.Remove(TWeakObjectPtr<const UWorld>(World)); });
		}

		void Age(const UWorld* World, float DeltaSeconds)
		{
			TArray<FBatchedLine>* Found = Lines.Find(TWeakObjectPtr<const UWorld>(World));
			if (!Found)
			{
				return;
			}
			// One-frame lines were drawn by the frame that made them.
			Found->RemoveAll([DeltaSeconds](FBatchedLine& Line) {
				if (Line.bPersistent)
				{
					return false;
				}
				if (Line.RemainingLifeTime <= 0.f)
				{
					return true;
				}
				Line.RemainingLifeTime -= DeltaSeconds;
				return false;
			});
		}

		void Add(const UWorld* World, const FVector& Start, const FVector& End, const FColor& Color, bool bPersistent, float LifeTime, float Thickness)
		{
			if (World == nullptr || Start.ContainsNaN() || End.ContainsNaN())
			{
				return;
			}
			const TWeakObjectPtr<const UWorld> Key(World);
			TArray<FBatchedLine>* Found = Lines.Find(Key);
			if (!Found)
			{
				// Worlds that went without a clean-up leave no lines behind.
				for (auto It = Lines.CreateIterator(); It; ++It)
				{
					if (!It->Key.IsValid())
					{
						It.RemoveCurrent();
					}
				}
				Found = &Lines.Add(Key);
			}
			TArray<FBatchedLine>& List = *Found;
			if (List.Num() >= MaxDebugLines)
			{
				return;
			}
			FBatchedLine& Line = List.AddDefaulted_GetRef();
			Line.Start = Start;
			Line.End = End;
			Line.Color = FLinearColor::FromSRGBColor(Color);
			Line.Thickness = Thickness;
			Line.RemainingLifeTime = bPersistent ? 0.f : LifeTime;
			Line.bPersistent = bPersistent;
		}
	};

	FDebugLineStore& Store()
	{
		static FDebugLineStore Instance;
		return Instance;
	}
}

void DrawDebugLine(const UWorld* InWorld, FVector const& LineStart, FVector const& LineEnd, FColor const& Color, bool bPersistentLines, float LifeTime,
	uint8 DepthPriority, float Thickness)
{
	(void)DepthPriority;
	Store().Add(InWorld, LineStart, LineEnd, Color, bPersistentLines, LifeTime, Thickness);
}

void DrawDebugBox(const UWorld* InWorld, FVector const& Center, FVector const& Extent, const FQuat& Rotation, FColor const& Color, bool bPersistentLines,
	float LifeTime, uint8 DepthPriority, float Thickness)
{
	FVector Corners[8];
	for (int32 Index = 0; Index < 8; ++Index)
	{
		const FVector Local((Index & 1) ? Extent.X : -Extent.X, (Index & 2) ? Extent.Y : -Extent.Y, (Index & 4) ? Extent.Z : -Extent.Z);
		Corners[Index] = Center + Rotation.RotateVector(Local);
	}
	// The twelve edges join corners that differ in one axis.
	for (int32 Index = 0; Index < 8; ++Index)
	{
		for (const int32 Axis : {1, 2, 4})
		{
			if ((Index & Axis) == 0)
			{
				DrawDebugLine(InWorld, Corners[Index], Corners[Index | Axis], Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
			}
		}
	}
}

void DrawDebugBox(const UWorld* InWorld, FVector const& Center, FVector const& Extent, FColor const& Color, bool bPersistentLines, float LifeTime,
	uint8 DepthPriority, float Thickness)
{
	DrawDebugBox(InWorld, Center, Extent, FQuat::Identity, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
}

void DrawDebugSphere(const UWorld* InWorld, FVector const& Center, float Radius, int32 Segments, FColor const& Color, bool bPersistentLines, float LifeTime,
	uint8 DepthPriority, float Thickness)
{
	const int32 Steps = FMath::Max(Segments, 4);
	const FVector Axes[3][2] = {{FVector(1, 0, 0), FVector(0, 1, 0)}, {FVector(1, 0, 0), FVector(0, 0, 1)}, {FVector(0, 1, 0), FVector(0, 0, 1)}};
	for (const auto& Plane : Axes)
	{
		FVector Previous = Center + double(Radius) * Plane[0];
		for (int32 Step = 1; Step <= Steps; ++Step)
		{
			const double Angle = 2.0 * PI * double(Step) / double(Steps);
			const FVector Point = Center + double(Radius) * (std::cos(Angle) * Plane[0] + std::sin(Angle) * Plane[1]);
			DrawDebugLine(InWorld, Previous, Point, Color, bPersistentLines, LifeTime, DepthPriority, Thickness);
			Previous = Point;
		}
	}
}

void FlushPersistentDebugLines(const UWorld* InWorld)
{
	if (TArray<FBatchedLine>* Found = Store().Lines.Find(TWeakObjectPtr<const UWorld>(InWorld)))
	{
		Found->RemoveAll([](const FBatchedLine& Line) { return Line.bPersistent; });
	}
}

const TArray<FBatchedLine>& GetDebugLines(const UWorld* InWorld)
{
	static const TArray<FBatchedLine> None;
	const TArray<FBatchedLine>* Found = Store().Lines.Find(TWeakObjectPtr<const UWorld>(InWorld));
	return Found ? *Found : None;
}
