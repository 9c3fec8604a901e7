// How a sound's volume falls with the distance between it and the listener.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "Containers/EnumAsByte.h"
#include "SoundAttenuation.generated.h"

UENUM()
enum class EAttenuationDistanceModel : uint8
{
	Linear,
	Logarithmic,
	Inverse,
	LogReverse,
	NaturalSound,
	Custom,
};

UENUM()
namespace EAttenuationShape
{
	enum Type : int
	{
		Sphere,
		Capsule,
		Box,
		Cone,
	};
}

UENUM()
enum ESoundSpatializationAlgorithm : int
{
	SPATIALIZATION_Default,
	SPATIALIZATION_HRTF,
};

USTRUCT(BlueprintType)
struct AUDIO_API FSoundAttenuationSettings
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	uint8 bAttenuate : 1;
	UPROPERTY(EditAnywhere)
	uint8 bSpatialize : 1;
	// Walls between the sound and the listener muffle it. Kept as data: this mixer traces no
	// occlusion.
	UPROPERTY(EditAnywhere)
	uint8 bEnableOcclusion : 1;
	UPROPERTY(EditAnywhere)
	EAttenuationDistanceModel DistanceAlgorithm = EAttenuationDistanceModel::Linear;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EAttenuationShape::Type> AttenuationShape = EAttenuationShape::Sphere;
	// Sphere: X is the inner radius. Capsule: X half height, Y radius. Box: half extents. Cone: X
	// the radius, Y the inner angle and Z the outer angle in degrees.
	UPROPERTY(EditAnywhere)
	FVector AttenuationShapeExtents = FVector(400.0, 0.0, 0.0);
	UPROPERTY(EditAnywhere)
	float ConeOffset = 0.f;
	// Within this distance a spatialised sound is heard without direction.
	UPROPERTY(EditAnywhere)
	float NonSpatializedRadiusStart = 0.f;
	// Distance over which the volume falls from full to its minimum.
	UPROPERTY(EditAnywhere)
	float FalloffDistance = 3600.f;
	// Volume at the end of the falloff for the natural-sound model (decibels).
	UPROPERTY(EditAnywhere)
	float dBAttenuationAtMax = -60.f;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ESoundSpatializationAlgorithm> SpatializationAlgorithm = SPATIALIZATION_Default;

	FSoundAttenuationSettings();

	// The volume factor (0..1) for a listener at ListenerLocation of a sound placed at Origin.
	float Evaluate(const FTransform& Origin, const FVector& ListenerLocation) const;
	// The listener's distance past the inner shape (0 inside it).
	float GetDistanceOutsideShape(const FTransform& Origin, const FVector& ListenerLocation) const;

private:
	// The cone's angular factor (1 for the other shapes).
	float ConeFactor(const FTransform& Origin, const FVector& ListenerLocation) const;
};

UCLASS(BlueprintType)
class AUDIO_API USoundAttenuation : public UObject
{
	GENERATED_BODY()
public:
	UPROPERTY(EditAnywhere)
	FSoundAttenuationSettings Attenuation;
};
