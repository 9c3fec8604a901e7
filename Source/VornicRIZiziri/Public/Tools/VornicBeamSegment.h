// Straight segments drawn with the beam mesh (measure lines, drawn strokes): the mesh is stretched
// along its X axis so that its length runs from Start to End.
#pragma once

#include "CoreMinimal.h"

class UStaticMeshComponent;

namespace VornicBeamSegment
{
	// Places a mesh component (absolute transform) so that its mesh spans Start to End.
	VORNICRIZIZIRI_API void Place(UStaticMeshComponent* Component, const FVector& Start, const FVector& End);
}
