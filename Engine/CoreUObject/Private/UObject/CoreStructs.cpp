#include "UObject/CoreStructs.h"

#include "UObject/ReflectionBuilder.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using namespace UE::CoreUObject;
using namespace UE::CoreUObject::Private;

#define VORNIC_MEMBER(Type, Member) \
	AddStructProperty(S, MakeProperty<decltype(Type::Member)>(TEXT(#Member), static_cast<int32>(__builtin_offsetof(Type, Member)), CPF_Edit | CPF_BlueprintVisible, {}, nullptr));

#define VORNIC_BASE_STRUCTURE_OPS(Type, Name, OpsExpr, Members) \
	UScriptStruct* TBaseStructure<Type>::Get() \
	{ \
		static UScriptStruct* Struct = ConstructStruct({TEXT(Name), TEXT("/Script/CoreUObject"), nullptr, OpsExpr, \
			[](UScriptStruct* S) { Members }, {}}); \
		return Struct; \
	}
#define VORNIC_BASE_STRUCTURE(Type, Name, Members) VORNIC_BASE_STRUCTURE_OPS(Type, Name, TStructOps<Type>::Get(), Members)

namespace
{
	// Types whose text form is their own string form.
	template <typename T>
	const FStructOps* TextStructOps(void (*Export)(FString&, const void*), const TCHAR* (*Import)(const TCHAR*, void*))
	{
		static const FStructOps Ops = [&]
		{
			FStructOps O = *TStructOps<T>::Get();
			O.ExportText = Export;
			O.ImportText = Import;
			return O;
		}();
		return &Ops;
	}

	const FStructOps* GuidOps()
	{
		return TextStructOps<FGuid>(
			[](FString& Out, const void* V) { Out += static_cast<const FGuid*>(V)->ToString(EGuidFormats::Digits); },
			[](const TCHAR* B, void* V) -> const TCHAR* { return FGuid::Parse(FString(B), *static_cast<FGuid*>(V)) ? B : nullptr; });
	}

	const FStructOps* DateTimeOps()
	{
		return TextStructOps<FDateTime>(
			[](FString& Out, const void* V) { Out += static_cast<const FDateTime*>(V)->ToIso8601(); },
			[](const TCHAR* B, void* V) -> const TCHAR* {
				FDateTime& D = *static_cast<FDateTime*>(V);
				return (FDateTime::ParseIso8601(B, D) || FDateTime::Parse(FString(B), D)) ? B : nullptr;
			});
	}

	const FStructOps* TimespanOps()
	{
		return TextStructOps<FTimespan>(
			[](FString& Out, const void* V) { Out += static_cast<const FTimespan*>(V)->ToString(); },
			[](const TCHAR* B, void* V) -> const TCHAR* { return FTimespan::Parse(FString(B), *static_cast<FTimespan*>(V)) ? B : nullptr; });
	}

	// A transform has no reflected members and no equality operator: two are identical when their
	// rotation, translation and scale are exactly equal.
	const FStructOps* TransformOps()
	{
		static const FStructOps Ops = []
		{
			FStructOps O = *TextStructOps<FTransform>(
				[](FString& Out, const void* V) { Out += static_cast<const FTransform*>(V)->ToString(); },
				[](const TCHAR* B, void* V) -> const TCHAR* { return static_cast<FTransform*>(V)->InitFromString(FString(B)) ? B : nullptr; });
			O.Identical = [](const void* A, const void* B) -> bool {
				const FTransform& TA = *static_cast<const FTransform*>(A);
				const FTransform& TB = *static_cast<const FTransform*>(B);
				return TA.GetRotation() == TB.GetRotation() && TA.GetTranslation() == TB.GetTranslation() && TA.GetScale3D() == TB.GetScale3D();
			};
			return O;
		}();
		return &Ops;
	}

	const FStructOps* SoftPathOps()
	{
		return TextStructOps<FSoftObjectPath>(
			[](FString& Out, const void* V) { Out += static_cast<const FSoftObjectPath*>(V)->ToString(); },
			[](const TCHAR* B, void* V) -> const TCHAR* { static_cast<FSoftObjectPath*>(V)->SetPath(FString(B)); return B; });
	}
}

VORNIC_BASE_STRUCTURE(FVector, "Vector", VORNIC_MEMBER(FVector, X) VORNIC_MEMBER(FVector, Y) VORNIC_MEMBER(FVector, Z))
VORNIC_BASE_STRUCTURE(FVector3f, "Vector3f", VORNIC_MEMBER(FVector3f, X) VORNIC_MEMBER(FVector3f, Y) VORNIC_MEMBER(FVector3f, Z))
VORNIC_BASE_STRUCTURE(FVector2D, "Vector2D", VORNIC_MEMBER(FVector2D, X) VORNIC_MEMBER(FVector2D, Y))
VORNIC_BASE_STRUCTURE(FVector2f, "Vector2f", VORNIC_MEMBER(FVector2f, X) VORNIC_MEMBER(FVector2f, Y))
VORNIC_BASE_STRUCTURE(FVector4, "Vector4", VORNIC_MEMBER(FVector4, X) VORNIC_MEMBER(FVector4, Y) VORNIC_MEMBER(FVector4, Z) VORNIC_MEMBER(FVector4, W))
VORNIC_BASE_STRUCTURE(FIntPoint, "IntPoint", VORNIC_MEMBER(FIntPoint, X) VORNIC_MEMBER(FIntPoint, Y))
VORNIC_BASE_STRUCTURE(FIntVector, "IntVector", VORNIC_MEMBER(FIntVector, X) VORNIC_MEMBER(FIntVector, Y) VORNIC_MEMBER(FIntVector, Z))
VORNIC_BASE_STRUCTURE(FRotator, "Rotator", VORNIC_MEMBER(FRotator, Pitch) VORNIC_MEMBER(FRotator, Yaw) VORNIC_MEMBER(FRotator, Roll))
VORNIC_BASE_STRUCTURE(FQuat, "Quat", VORNIC_MEMBER(FQuat, X) VORNIC_MEMBER(FQuat, Y) VORNIC_MEMBER(FQuat, Z) VORNIC_MEMBER(FQuat, W))
VORNIC_BASE_STRUCTURE_OPS(FTransform, "Transform", TransformOps(), (void)S;)
VORNIC_BASE_STRUCTURE(FBox, "Box", VORNIC_MEMBER(FBox, Min) VORNIC_MEMBER(FBox, Max) VORNIC_MEMBER(FBox, IsValid))
VORNIC_BASE_STRUCTURE(FBox2D, "Box2D", VORNIC_MEMBER(FBox2D, Min) VORNIC_MEMBER(FBox2D, Max) VORNIC_MEMBER(FBox2D, bIsValid))
VORNIC_BASE_STRUCTURE(FPlane, "Plane", VORNIC_MEMBER(FPlane, X) VORNIC_MEMBER(FPlane, Y) VORNIC_MEMBER(FPlane, Z) VORNIC_MEMBER(FPlane, W))
VORNIC_BASE_STRUCTURE(FColor, "Color", VORNIC_MEMBER(FColor, B) VORNIC_MEMBER(FColor, G) VORNIC_MEMBER(FColor, R) VORNIC_MEMBER(FColor, A))
VORNIC_BASE_STRUCTURE(FLinearColor, "LinearColor", VORNIC_MEMBER(FLinearColor, R) VORNIC_MEMBER(FLinearColor, G) VORNIC_MEMBER(FLinearColor, B) VORNIC_MEMBER(FLinearColor, A))
VORNIC_BASE_STRUCTURE_OPS(FGuid, "Guid", GuidOps(), VORNIC_MEMBER(FGuid, A) VORNIC_MEMBER(FGuid, B) VORNIC_MEMBER(FGuid, C) VORNIC_MEMBER(FGuid, D))
VORNIC_BASE_STRUCTURE_OPS(FDateTime, "DateTime", DateTimeOps(), (void)S;)
VORNIC_BASE_STRUCTURE_OPS(FTimespan, "Timespan", TimespanOps(), (void)S;)
VORNIC_BASE_STRUCTURE_OPS(FSoftObjectPath, "SoftObjectPath", SoftPathOps(), (void)S;)
