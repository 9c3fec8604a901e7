// The pointing beam of the desktop and headset pawns: a beam mesh bent from a start point to its
// target, with a small sphere at the end.
#pragma once

#include "CoreMinimal.h"

class USplineMeshComponent;
class UStaticMeshComponent;

namespace VornicPointerBeam
{
	// The beam runs from Start to Target with both tangents along the line (left unnormalised when
	// the two are closer than 1e-4 cm) and an end scale of 0.2; the end sphere, when there is one,
	// sits at Target with the uniform world scale EndScale.
	VORNICRIZIZIRI_API void Draw(USplineMeshComponent* Beam, UStaticMeshComponent* EndPoint, const FVector& Start, const FVector& Target, float EndScale);
}
