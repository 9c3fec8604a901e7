/*
 * Stores one response per collision channel, translates between collision channels and the object
 * and trace type enums, and grows or shrinks collision shapes. Writes to a response container from
 * its setters pass through SetResponse, which checks ranges and reports whether anything changed.
 * The type conversions rest on two small tables of engine channels followed by the shared run of
 * game channels, so the tables and the index offsets 6 and 2 have to change together.
 */
#include "Engine/CollisionTypes.h"

#include "CollisionShape.h"

bool FCollisionResponseContainer::SetResponse(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
	// The channel indexes EnumArray directly, so it is checked first. A rejected channel or
	// response returns false, the same answer as a value that was already set.
	const int32 Index = static_cast<int32>(Channel);
	if (Index < 0 || Index >= NumChannels || NewResponse < ECR_Ignore || NewResponse >= ECR_MAX)
	{
		return false;
	}
	const bool bChanged = EnumArray[Index] != static_cast<uint8>(NewResponse);
	EnumArray[Index] = static_cast<uint8>(NewResponse);
	return bChanged;
}

bool FCollisionResponseContainer::SetAllChannels(ECollisionResponse NewResponse)
{
	bool bChanged = false;
	for (int32 i = 0; i < NumChannels; ++i)
	{
		// The |= keeps calling SetResponse after the first change; a short-circuiting || would
		// leave the later channels unset.
		bChanged |= SetResponse(static_cast<ECollisionChannel>(i), NewResponse);
	}
	return bChanged;
}

bool FCollisionResponseContainer::ReplaceChannels(ECollisionResponse OldResponse, ECollisionResponse NewResponse)
{
	bool bChanged = false;
	for (int32 i = 0; i < NumChannels; ++i)
	{
		// Each channel is visited once, so a response just written is not matched again. Equal old
		// and new responses report no change.
		if (EnumArray[i] == static_cast<uint8>(OldResponse))
		{
			bChanged |= SetResponse(static_cast<ECollisionChannel>(i), NewResponse);
		}
	}
	return bChanged;
}

FCollisionResponseContainer FCollisionResponseContainer::CreateMinContainer(const FCollisionResponseContainer& A, const FCollisionResponseContainer& B)
{
	FCollisionResponseContainer Result;
	for (int32 i = 0; i < NumChannels; ++i)
	{
		// Responses are ordered Ignore, Overlap, Block, so the minimum is the weaker one: Block
		// with Overlap gives Overlap.
		Result.EnumArray[i] = FMath::Min(A.EnumArray[i], B.EnumArray[i]);
	}
	return Result;
}

const FCollisionResponseContainer& FCollisionResponseContainer::GetDefaultResponseContainer()
{
	// Built on the first call and shared afterwards, so the returned reference stays valid for
	// callers.
	static const FCollisionResponseContainer Default(ECR_Block);
	return Default;
}

bool FCollisionResponseContainer::operator==(const FCollisionResponseContainer& Other) const
{
	for (int32 i = 0; i < NumChannels; ++i)
	{
		if (EnumArray[i] != Other.EnumArray[i])
		{
			return false;
		}
	}
	return true;
}

namespace
{
	// Object types: the engine's object channels, then the game channels. Trace types: the engine's
	// trace channels, then the game channels.
	constexpr ECollisionChannel ObjectChannels[] = {ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn, ECC_PhysicsBody, ECC_Vehicle, ECC_Destructible};
	constexpr ECollisionChannel TraceChannels[] = {ECC_Visibility, ECC_Camera};
}

ECollisionChannel UEngineTypes::ConvertToCollisionChannel(EObjectTypeQuery ObjectType)
{
	const int32 Index = static_cast<int32>(ObjectType);
	if (Index < 0 || Index >= ObjectTypeQuery_MAX)
	{
		return ECC_OverlapAll_Deprecated;
	}
	if (Index < 6)
	{
		return ObjectChannels[Index];
	}
	// Index 6 maps to the first game channel and index 23 to the eighteenth. Larger indices below
	// the enum's maximum give the same failure value as an invalid index.
	const int32 Game = ECC_GameTraceChannel1 + (Index - 6);
	return Game <= ECC_GameTraceChannel18 ? static_cast<ECollisionChannel>(Game) : ECC_OverlapAll_Deprecated;
}

ECollisionChannel UEngineTypes::ConvertToCollisionChannel(ETraceTypeQuery TraceType)
{
	const int32 Index = static_cast<int32>(TraceType);
	if (Index < 0 || Index >= TraceTypeQuery_MAX)
	{
		return ECC_OverlapAll_Deprecated;
	}
	if (Index < 2)
	{
		return TraceChannels[Index];
	}
	// Only two engine channels come first here, so index 2 is the first game channel and index 19
	// the eighteenth.
	const int32 Game = ECC_GameTraceChannel1 + (Index - 2);
	return Game <= ECC_GameTraceChannel18 ? static_cast<ECollisionChannel>(Game) : ECC_OverlapAll_Deprecated;
}

EObjectTypeQuery UEngineTypes::ConvertToObjectType(ECollisionChannel CollisionChannel)
{
	for (int32 i = 0; i < 6; ++i)
	{
		if (ObjectChannels[i] == CollisionChannel)
		{
			return static_cast<EObjectTypeQuery>(i);
		}
	}
	if (CollisionChannel >= ECC_GameTraceChannel1 && CollisionChannel <= ECC_GameTraceChannel18)
	{
		// Game channels have both an object type and a trace type: the first one is object type 6
		// here and trace type 2 in ConvertToTraceType.
		return static_cast<EObjectTypeQuery>(6 + (CollisionChannel - ECC_GameTraceChannel1));
	}
	// Channels outside the table and the game range, such as ECC_Visibility, have no object type
	// and return the maximum as a marker.
	return ObjectTypeQuery_MAX;
}

ETraceTypeQuery UEngineTypes::ConvertToTraceType(ECollisionChannel CollisionChannel)
{
	for (int32 i = 0; i < 2; ++i)
	{
		if (TraceChannels[i] == CollisionChannel)
		{
			return static_cast<ETraceTypeQuery>(i);
		}
	}
	if (CollisionChannel >= ECC_GameTraceChannel1 && CollisionChannel <= ECC_GameTraceChannel18)
	{
		return static_cast<ETraceTypeQuery>(2 + (CollisionChannel - ECC_GameTraceChannel1));
	}
	return TraceTypeQuery_MAX;
}

const FCollisionShape FCollisionShape::LineShape;

FCollisionShape FCollisionShape::MakeInflated(float Inflation) const
{
	switch (ShapeType)
	{
	// A negative inflation shrinks the shape, and each extent stops at zero.
	case ECollisionShape::Box:
		return MakeBox(FVector3f(FMath::Max(0.f, HalfExtentX + Inflation), FMath::Max(0.f, HalfExtentY + Inflation), FMath::Max(0.f, HalfExtentZ + Inflation)));
	case ECollisionShape::Sphere:
		return MakeSphere(FMath::Max(0.f, HalfExtentX + Inflation));
	case ECollisionShape::Capsule:
		// Radius and half-height grow by the same amount, so the straight part keeps its length:
		// 34 and 88 inflated by 2 become 36 and 90, with 54 between centre and cap centre both
		// times.
		return MakeCapsule(FMath::Max(0.f, HalfExtentX + Inflation), FMath::Max(0.f, HalfExtentY + Inflation));
	default:
		return *this;
	}
}
