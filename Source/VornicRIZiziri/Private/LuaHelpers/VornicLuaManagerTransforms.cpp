// Vectors, quaternions and transforms to and from JSON text, JSON wrappers and matrix texts.
#include "LuaHelpers/VornicLuaManager.h"

#include "Data/VornicData.h"
#include "Data/VornicTransform.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "LuaHelpers/VornicScriptObject.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "System/VornicViewerGameState.h"

#include <cmath>
#include <cstdlib>

using VornicLuaJson::FList;

namespace
{
	double Reading(const TSharedPtr<FJsonValue>& Value)
	{
		return Value.IsValid() ? Value->AsNumber() : 0.0;
	}

	FList NumberList(std::initializer_list<double> Numbers)
	{
		FList List;
		for (const double Number : Numbers)
		{
			List.Add(MakeShared<FJsonValueNumber>(Number));
		}
		return List;
	}

	FList VectorList(const FVector& V)
	{
		return NumberList({V.X, V.Y, V.Z});
	}

	FList QuatList(const FQuat& Q)
	{
		return NumberList({Q.X, Q.Y, Q.Z, Q.W});
	}

	// Four numbers: the quaternion unchanged; three: roll, pitch, yaw in degrees; one: that angle
	// for all three; any other count: identity.
	FQuat ReadQuat(const FList& List)
	{
		switch (List.Num())
		{
		case 4:
			return FQuat(Reading(List[0]), Reading(List[1]), Reading(List[2]), Reading(List[3]));
		case 3:
			return FRotator(Reading(List[1]), Reading(List[2]), Reading(List[0])).Quaternion();
		case 1:
		{
			const double Angle = Reading(List[0]);
			return FRotator(Angle, Angle, Angle).Quaternion();
		}
		default:
			return FQuat::Identity;
		}
	}

	// Three numbers give the vector, one a uniform vector, anything else zero.
	FVector ReadVectorOrUniform(const FList& List)
	{
		if (List.Num() == 3)
		{
			return FVector(Reading(List[0]), Reading(List[1]), Reading(List[2]));
		}
		return List.Num() == 1 ? FVector(Reading(List[0])) : FVector::ZeroVector;
	}

	TSharedPtr<FJsonValue> ParseValue(const FString& Text)
	{
		TSharedPtr<FJsonValue> Value;
		return FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Value) ? Value : nullptr;
	}

	FList ParseList(const FString& Text)
	{
		const TSharedPtr<FJsonValue> Value = ParseValue(Text);
		return Value.IsValid() && Value->Type == EJson::Array ? Value->AsArray() : FList();
	}

	bool IsFinite(const FVector& V)
	{
		return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
	}

	bool IsScriptValid(const FTransform& T)
	{
		const FQuat Q = T.GetRotation();
		if (!std::isfinite(Q.X) || !std::isfinite(Q.Y) || !std::isfinite(Q.Z) || !std::isfinite(Q.W) ||
			!IsFinite(T.GetTranslation()) || !IsFinite(T.GetScale3D()))
		{
			return false;
		}
		return std::fabs(Q.X * Q.X + Q.Y * Q.Y + Q.Z * Q.Z + Q.W * Q.W - 1.0) <= 0.01;
	}

	// The items between commas, empty ones skipped.
	TArray<FString> MatrixItems(const FString& Text)
	{
		TArray<FString> Items;
		Text.ParseIntoArray(Items, TEXT(","), true);
		return Items;
	}

	// The C library's reading: leading white space skipped, the longest numeric prefix, else 0.
	double CNumber(const FString& Item, bool bSingle)
	{
		const FTCHARToUTF8 Utf8(*Item, Item.Len());
		const std::string Text(Utf8.Get(), static_cast<size_t>(Utf8.Length()));
		return bSingle ? static_cast<double>(FCStringAnsi::Atof(Text.c_str())) : FCStringAnsi::Atod(Text.c_str());
	}

	// The engine matrix of sixteen numbers m1..m16 of a row-major, column-vector matrix whose frame
	// mirrors the engine's X axis.
	FMatrix MirroredMatrix(const double (&M)[16])
	{
		FMatrix Result;
		const double Rows[4][4] = {
			{M[0], -M[4], -M[8], M[12]},
			{-M[1], M[5], M[9], M[13]},
			{-M[2], M[6], M[10], M[14]},
			{-M[3], M[7], M[11], M[15]},
		};
		for (int32 R = 0; R < 4; ++R)
		{
			for (int32 C = 0; C < 4; ++C)
			{
				Result.M[R][C] = Rows[R][C];
			}
		}
		return Result;
	}

	// Sixteen items make the matrix; any other count gives identity.
	bool ReadMatrix(const FString& Text, bool bSingle, FMatrix& Out)
	{
		const TArray<FString> Items = MatrixItems(Text);
		if (Items.Num() != 16)
		{
			Out = FMatrix::Identity;
			return false;
		}
		double M[16];
		for (int32 I = 0; I < 16; ++I)
		{
			M[I] = CNumber(Items[I], bSingle);
		}
		Out = MirroredMatrix(M);
		return true;
	}
}

FString UVornicLuaManager::VectorToString(FVector InVector)
{
	const UVornicLuaJsonArray* Array = VectorToJsonArray(InVector);
	return Array ? VornicLuaJson::CondensedText(*Array->List) : FString();
}

FVector UVornicLuaManager::VectorFromString(const FString& InString)
{
	const FList List = ParseList(InString);
	return List.Num() == 3 ? FVector(Reading(List[0]), Reading(List[1]), Reading(List[2])) : FVector::ZeroVector;
}

UVornicLuaJsonArray* UVornicLuaManager::VectorToJsonArray(FVector InVector)
{
	// A script object of this scene (VornicScriptObject.h): it lives while the script refers to it.
	UVornicLuaJsonArray* Array = VornicScriptObject::Make<UVornicLuaJsonArray>(this);
	*Array->List = VectorList(InVector);
	return Array;
}

FVector UVornicLuaManager::VectorFromJsonArray(UVornicLuaJsonArray* InJsonArray)
{
	if (!IsValid(InJsonArray) || InJsonArray->List->Num() != 3)
	{
		return FVector::ZeroVector;
	}
	const FList& List = *InJsonArray->List;
	return FVector(VornicLuaJson::ToFloat(Reading(List[0])), VornicLuaJson::ToFloat(Reading(List[1])),
		VornicLuaJson::ToFloat(Reading(List[2])));
}

FString UVornicLuaManager::QuatToString(FQuat InQuat)
{
	const UVornicLuaJsonArray* Array = QuatToJsonArray(InQuat);
	return Array ? VornicLuaJson::CondensedText(*Array->List) : FString();
}

FQuat UVornicLuaManager::QuatFromString(const FString& InString)
{
	return ReadQuat(ParseList(InString));
}

UVornicLuaJsonArray* UVornicLuaManager::QuatToJsonArray(FQuat InQuat)
{
	UVornicLuaJsonArray* Array = VornicScriptObject::Make<UVornicLuaJsonArray>(this);
	*Array->List = QuatList(InQuat);
	return Array;
}

FQuat UVornicLuaManager::QuatFromJsonArray(UVornicLuaJsonArray* InJsonArray)
{
	return IsValid(InJsonArray) ? ReadQuat(FList(*InJsonArray->List)) : FQuat::Identity;
}

FString UVornicLuaManager::TransformToString(FTransform InTransform)
{
	if (!IsScriptValid(InTransform))
	{
		return FString();
	}
	const TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetArrayField(TEXT("translation"), VectorList(InTransform.GetTranslation()));
	Object->SetArrayField(TEXT("rotation"), QuatList(InTransform.GetRotation()));
	Object->SetArrayField(TEXT("scale"), VectorList(InTransform.GetScale3D()));
	return VornicLuaJson::CondensedText(Object);
}

FTransform UVornicLuaManager::TransformFromString(const FString& InString)
{
	const TSharedPtr<FJsonValue> Value = ParseValue(InString);
	if (!Value.IsValid() || Value->Type != EJson::Object || !Value->AsObject().IsValid())
	{
		return FTransform::Identity;
	}
	const TSharedPtr<FJsonObject>& Object = Value->AsObject();
	auto ListField = [&Object](const TCHAR* Name)
	{
		const FList* List = nullptr;
		return Object->TryGetArrayField(Name, List) && List ? *List : FList();
	};
	FTransform Result;
	Result.SetTranslation(ReadVectorOrUniform(ListField(TEXT("translation"))));
	Result.SetRotation(ReadQuat(ListField(TEXT("rotation"))));
	Result.SetScale3D(ReadVectorOrUniform(ListField(TEXT("scale"))));
	return Result;
}

UVornicLuaJsonObject* UVornicLuaManager::TransformToJsonObject(FTransform InTransform)
{
	UVornicLuaJsonObject* Object = VornicScriptObject::Make<UVornicLuaJsonObject>(this);
	Object->Object->SetArrayField(TEXT("translation"), VectorList(InTransform.GetTranslation()));
	Object->Object->SetArrayField(TEXT("rotation"), QuatList(InTransform.GetRotation()));
	Object->Object->SetArrayField(TEXT("scale"), VectorList(InTransform.GetScale3D()));
	return Object;
}

FTransform UVornicLuaManager::TransformFromJsonObject(UVornicLuaJsonObject* InJsonObject)
{
	FTransform Result = FTransform::Identity;
	if (!IsValid(InJsonObject))
	{
		return Result;
	}
	if (InJsonObject->HasField(TEXT("translation")))
	{
		Result.SetTranslation(VectorFromJsonArray(InJsonObject->GetJsonArrayField(TEXT("translation"))));
	}
	if (InJsonObject->HasField(TEXT("rotation")))
	{
		Result.SetRotation(QuatFromJsonArray(InJsonObject->GetJsonArrayField(TEXT("rotation"))));
	}
	if (InJsonObject->HasField(TEXT("scale")))
	{
		Result.SetScale3D(VectorFromJsonArray(InJsonObject->GetJsonArrayField(TEXT("scale"))));
	}
	return Result;
}

FTransform UVornicLuaManager::TransformFromMatrix4x4(const FString& InStringTransform)
{
	FMatrix M;
	return ReadMatrix(InStringTransform, false, M) ? FTransform(M) : FTransform::Identity;
}

void UVornicLuaManager::InternalChangeTransform(const FString& InStringTransform)
{
	TArray<FString> Entries;
	InStringTransform.ParseIntoArray(Entries, TEXT(";"), true);
	for (const FString& Entry : Entries)
	{
		TArray<FString> Parts;
		Entry.ParseIntoArray(Parts, TEXT("_"), true);
		if (Parts.Num() < 2)
		{
			continue;
		}
		FMatrix M;
		ReadMatrix(Parts[1], true, M);

		const AVornicViewerGameState* State = GetGameState();
		const UVornicData* Data = State ? State->GetVornicData() : nullptr;
		FGuid Guid;
		if (Data == nullptr || !FGuid::Parse(Parts[0], Guid))
		{
			return;
		}
		const FVornicGUID Key(UVornicData::MainPackageID, Guid);
		const FVornicEntityRef* Ref = Data->GetEntityRef(Key);
		if (Ref == nullptr || Ref->GetEntityType() != FVornicTransform::EntityType)
		{
			return;
		}
		const TSharedPtr<FVornicTransform> Record = Data->GetVornicObjectEntity<FVornicTransform>(Key);
		if (!Record.IsValid())
		{
			return;
		}
		Record->SetTransform(M, true, false, true);
	}
}
