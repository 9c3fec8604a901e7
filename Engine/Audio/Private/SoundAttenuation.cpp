#include "Sound/SoundAttenuation.h"

FSoundAttenuationSettings::FSoundAttenuationSettings()
	: bAttenuate(true)
	, bSpatialize(true)
	, bEnableOcclusion(false)
{
}

float FSoundAttenuationSettings::GetDistanceOutsideShape(const FTransform& Origin, const FVector& ListenerLocation) const
{
	const FVector Local = Origin.GetRotation().UnrotateVector(ListenerLocation - Origin.GetLocation());
	switch (AttenuationShape)
	{
	case EAttenuationShape::Box:
	{
		const FVector E = AttenuationShapeExtents.GetAbs();
		const FVector Outside(FMath::Max(FMath::Abs(Local.X) - E.X, 0.0), FMath::Max(FMath::Abs(Local.Y) - E.Y, 0.0), FMath::Max(FMath::Abs(Local.Z) - E.Z, 0.0));
		return static_cast<float>(Outside.Size());
	}
	case EAttenuationShape::Capsule:
	{
		// X: half height (caps included), Y: radius; the axis is the sound's up direction.
		const double Radius = FMath::Abs(AttenuationShapeExtents.Y);
		const double HalfSegment = FMath::Max(FMath::Abs(AttenuationShapeExtents.X) - Radius, 0.0);
		const FVector OnAxis(0.0, 0.0, FMath::Clamp(Local.Z, -HalfSegment, HalfSegment));
		return static_cast<float>(FMath::Max((Local - OnAxis).Size() - Radius, 0.0));
	}
	case EAttenuationShape::Cone:
	{
		// Behind the cone's tip (moved back by ConeOffset) the sound is outside its radius too.
		const FVector FromTip = Local + FVector(ConeOffset, 0.0, 0.0);
		return static_cast<float>(FMath::Max(FromTip.Size() - ConeOffset - FMath::Abs(AttenuationShapeExtents.X), 0.0));
	}
	case EAttenuationShape::Sphere:
	default:
		return static_cast<float>(FMath::Max(Local.Size() - FMath::Abs(AttenuationShapeExtents.X), 0.0));
	}
}

float FSoundAttenuationSettings::Evaluate(const FTransform& Origin, const FVector& ListenerLocation) const
{
	if (!bAttenuate)
	{
		return 1.f;
	}
	const float Outside = GetDistanceOutsideShape(Origin, ListenerLocation);
	if (Outside <= 0.f)
	{
		return ConeFactor(Origin, ListenerLocation);
	}
	if (FalloffDistance <= 0.f || Outside >= FalloffDistance)
	{
		return 0.f;
	}
	const double T = Outside / FalloffDistance;
	double Gain = 1.0;
	switch (DistanceAlgorithm)
	{
	case EAttenuationDistanceModel::Logarithmic:
		Gain = 0.5 * -FMath::Loge(FMath::Max(T, 1e-6));
		break;
	case EAttenuationDistanceModel::Inverse:
		Gain = 0.02 / FMath::Max(T, 1e-6);
		break;
	case EAttenuationDistanceModel::LogReverse:
		Gain = 1.0 + 0.5 * FMath::Loge(FMath::Max(1.0 - T, 1e-6));
		break;
	case EAttenuationDistanceModel::NaturalSound:
		Gain = FMath::Pow(10.0, dBAttenuationAtMax * T / 20.0);
		break;
	case EAttenuationDistanceModel::Linear:
	case EAttenuationDistanceModel::Custom:
	default:
		Gain = 1.0 - T;
		break;
	}
	return static_cast<float>(FMath::Clamp(Gain, 0.0, 1.0)) * ConeFactor(Origin, ListenerLocation);
}

float FSoundAttenuationSettings::ConeFactor(const FTransform& Origin, const FVector& ListenerLocation) const
{
	if (AttenuationShape != EAttenuationShape::Cone)
	{
		return 1.f;
	}
	// Full volume inside the inner angle (Y), none past the outer one (Z), linear between.
	const FVector Local = Origin.GetRotation().UnrotateVector(ListenerLocation - Origin.GetLocation()) + FVector(ConeOffset, 0.0, 0.0);
	if (Local.IsNearlyZero())
	{
		return 1.f;
	}
	const double Angle = FMath::RadiansToDegrees(FMath::Acos(FMath::Clamp(Local.GetSafeNormal().X, -1.0, 1.0)));
	const double Inner = FMath::Abs(AttenuationShapeExtents.Y);
	const double Outer = FMath::Max(FMath::Abs(AttenuationShapeExtents.Z), Inner);
	if (Angle <= Inner)
	{
		return 1.f;
	}
	if (Angle >= Outer || Outer <= Inner)
	{
		return 0.f;
	}
	return static_cast<float>(1.0 - (Angle - Inner) / (Outer - Inner));
}
