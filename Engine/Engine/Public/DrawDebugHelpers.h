// Debug geometry: lines, boxes and spheres drawn into every view of a world, tested against the
// depth of its surfaces. A line whose life time is 0 or less lasts one frame (until the world's next
// tick); a longer one that many seconds of world time; a persistent one until
// FlushPersistentDebugLines. A world holds at most MaxDebugLines lines: more are dropped, so debug
// drawing in a loop cannot use up memory. Game thread only.
#pragma once

#include "CoreMinimal.h"

class UWorld;

struct FBatchedLine
{
	FVector Start = FVector::ZeroVector;
	FVector End = FVector::ZeroVector;
	FLinearColor Color = FLinearColor::White;
	float Thickness = 0.f;
	// Seconds left; 0 or less: this frame only.
	float RemainingLifeTime = 0.f;
	bool bPersistent = false;
};

constexpr int32 MaxDebugLines = 1 << 18;

ENGINE_API void DrawDebugLine(const UWorld* InWorld, FVector const& LineStart, FVector const& LineEnd, FColor const& Color, bool bPersistentLines = false,
	float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
// The box of that half size around the centre, turned by the rotation.
ENGINE_API void DrawDebugBox(const UWorld* InWorld, FVector const& Center, FVector const& Extent, const FQuat& Rotation, FColor const& Color,
	bool bPersistentLines = false, float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
ENGINE_API void DrawDebugBox(const UWorld* InWorld, FVector const& Center, FVector const& Extent, FColor const& Color, bool bPersistentLines = false,
	float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
// Three great circles of Segments lines each (at least 4).
ENGINE_API void DrawDebugSphere(const UWorld* InWorld, FVector const& Center, float Radius, int32 Segments, FColor const& Color, bool bPersistentLines = false,
	float LifeTime = -1.f, uint8 DepthPriority = 0, float Thickness = 0.f);
ENGINE_API void FlushPersistentDebugLines(const UWorld* InWorld);
// The world's lines of this frame (what the renderer draws); empty for a world without any.
ENGINE_API const TArray<FBatchedLine>& GetDebugLines(const UWorld* InWorld);
