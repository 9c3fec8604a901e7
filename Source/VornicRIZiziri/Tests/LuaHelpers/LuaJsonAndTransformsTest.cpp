// The script JSON wrappers (sharing, float numbers, 1-based positions, tolerant answers) and the
// utility object's vector, quaternion and transform texts.
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cfloat>
#include <gtest/gtest.h>

namespace
{
	template <typename T>
	T* Make()
	{
		return NewObject<T>(GetTransientPackage());
	}
}

TEST(LuaJson, NewWrappersAndTypeNames)
{
	EXPECT_EQ(Make<UVornicLuaJsonValue>()->GetType(), TEXT("Null"));
	EXPECT_TRUE(Make<UVornicLuaJsonObject>()->GetJsonObjectNames().IsEmpty());
	UVornicLuaJsonArray* Array = Make<UVornicLuaJsonArray>();
	EXPECT_EQ(Array->GetJsonArraySize(), 0);
	EXPECT_TRUE(Array->GetJsonArrayIndices().IsEmpty());

	UVornicLuaJsonObject* Object = Make<UVornicLuaJsonObject>();
	Object->SetBoolField(TEXT("b"), true);
	Object->SetStringField(TEXT("a"), TEXT("x"));
	EXPECT_EQ(Object->GetFieldType(TEXT("b")), TEXT("Number"));
	EXPECT_EQ(Object->GetNumberField(TEXT("b")), 1.f);
	EXPECT_TRUE(Object->GetBoolField(TEXT("b")));
	EXPECT_EQ(Object->GetFieldType(TEXT("missing")), TEXT(""));
	EXPECT_EQ(Object->GetJsonObjectNames(), (TArray<FString>{TEXT("b"), TEXT("a")}));
	EXPECT_TRUE(Object->ToString().Contains(TEXT("\"b\": 1"))) << TCHAR_TO_UTF8(*Object->ToString());

	Array->AddBoolValue(true);
	Array->AddStringValue(TEXT("s"));
	Array->AddNumberValue(2.f);
	EXPECT_EQ(Array->GetValueType(1), TEXT("Boolean"));
	EXPECT_EQ(Array->GetValueType(2), TEXT("String"));
	EXPECT_EQ(Array->GetJsonArrayIndices(), (TArray<int32>{1, 2, 3}));
	for (const int32 Outside : {0, 4, -1})
	{
		EXPECT_EQ(Array->GetValueType(Outside), TEXT("")) << Outside;
		EXPECT_EQ(Array->GetStringValue(Outside), TEXT("")) << Outside;
		EXPECT_EQ(Array->GetNumberValue(Outside), 0.f) << Outside;
		EXPECT_FALSE(Array->GetBoolValue(Outside)) << Outside;
		EXPECT_EQ(Array->GetObjectValue(Outside), nullptr) << Outside;
		EXPECT_EQ(Array->GetJsonArrayValue(Outside), nullptr) << Outside;
	}
}

TEST(LuaJson, NumbersCrossAsFloats)
{
	UVornicLuaJsonObject* Object = Make<UVornicLuaJsonObject>();
	Object->SetNumberField(TEXT("tenth"), 0.1f);
	EXPECT_EQ(Object->Object->GetNumberField(TEXT("tenth")), static_cast<double>(0.1f));
	EXPECT_EQ(Object->GetNumberField(TEXT("tenth")), 0.1f);
	Object->SetNumberField(TEXT("big"), 16777217.f);
	EXPECT_EQ(Object->GetNumberField(TEXT("big")), 16777216.f);
	// Doubles beyond the float range read as the nearest float, an infinity, without undefined casts.
	Object->Object->SetNumberField(TEXT("huge"), 1e300);
	EXPECT_EQ(Object->GetNumberField(TEXT("huge")), std::numeric_limits<float>::infinity());
	Object->Object->SetNumberField(TEXT("max"), double(FLT_MAX));
	EXPECT_EQ(Object->GetNumberField(TEXT("max")), FLT_MAX);
}

TEST(LuaJson, ArrayValuesAreRebuiltAndObjectsShared)
{
	UVornicLuaJsonArray* Parsed =
		UVornicLuaJsonArray::FromString(TEXT("[1.1, \"s\", true, null, {\"n\": 1}, [2]]"));
	ASSERT_NE(Parsed, nullptr);
	UVornicLuaJsonValue* Value = Make<UVornicLuaJsonValue>();
	Value->SetJsonArray(Parsed);
	const TArray<UVornicLuaJsonValue*> Elements = Value->AsArray();
	ASSERT_EQ(Elements.Num(), 6);
	const TCHAR* Types[] = {TEXT("Number"), TEXT("String"), TEXT("Boolean"), TEXT("Null"), TEXT("Object"), TEXT("Array")};
	for (int32 I = 0; I < 6; ++I)
	{
		EXPECT_EQ(Elements[I]->GetType(), Types[I]) << I;
	}
	EXPECT_EQ(Elements[0]->Value->AsNumber(), static_cast<double>(1.1f));
	// The element's object wrapper shares the object inside the value's array.
	Elements[4]->AsObject()->SetNumberField(TEXT("n"), 5.f);
	EXPECT_EQ(Value->Value->AsArray()[4]->AsObject()->GetNumberField(TEXT("n")), 5.0);

	// A value holding a number gives an empty object, not a wrapper without object.
	Value->SetNumber(3.f);
	EXPECT_TRUE(Value->AsObject()->Object.IsValid());
	Value->SetArray({});
	EXPECT_EQ(Value->GetType(), TEXT("Array"));
	EXPECT_TRUE(Value->AsArray().IsEmpty());
	Value->SetArray({nullptr, Elements[1]});
	EXPECT_EQ(Value->AsArray().Num(), 1);
}

TEST(LuaJson, MissingObjectsAndCopiedLists)
{
	UVornicLuaJsonObject* Object = Make<UVornicLuaJsonObject>();
	UVornicLuaJsonObject* None = Object->GetObjectField(TEXT("missing"));
	ASSERT_NE(None, nullptr);
	EXPECT_FALSE(None->HasField(TEXT("anything")));
	// Operations on a wrapper without object do nothing and answer empty.
	None->SetStringField(TEXT("x"), TEXT("y"));
	EXPECT_EQ(None->GetStringField(TEXT("x")), TEXT(""));
	EXPECT_EQ(None->ToString(), TEXT(""));
	Object->SetObjectField(TEXT("child"), None);
	EXPECT_FALSE(Object->HasField(TEXT("child")));
	UVornicLuaJsonArray* Array = Make<UVornicLuaJsonArray>();
	Array->AddObjectValue(None);
	Array->AddObjectValue(nullptr);
	Array->AddJsonArrayValue(nullptr);
	EXPECT_EQ(Array->GetValueType(1), TEXT("Null"));
	EXPECT_EQ(Array->GetValueType(3), TEXT("Null"));

	// Objects are shared, lists copied.
	UVornicLuaJsonObject* Child = Make<UVornicLuaJsonObject>();
	Object->SetObjectField(TEXT("child"), Child);
	Child->SetStringField(TEXT("late"), TEXT("seen"));
	EXPECT_EQ(Object->GetObjectField(TEXT("child"))->GetStringField(TEXT("late")), TEXT("seen"));
	UVornicLuaJsonArray* List = Make<UVornicLuaJsonArray>();
	Object->SetJsonArrayField(TEXT("list"), List);
	List->AddNumberValue(1.f);
	EXPECT_EQ(Object->GetJsonArrayField(TEXT("list"))->GetJsonArraySize(), 0);
	EXPECT_EQ(Object->GetJsonArrayField(TEXT("missing"))->GetJsonArraySize(), 0);
}

TEST(LuaJson, FromStringWantsItsOwnTopLevel)
{
	EXPECT_EQ(UVornicLuaJsonObject::FromString(TEXT("[1, 2]")), nullptr);
	EXPECT_EQ(UVornicLuaJsonArray::FromString(TEXT("{\"a\": 1}")), nullptr);
	for (const TCHAR* Bad : {TEXT("not json"), TEXT("{\"a\": "), TEXT(""), TEXT("[1,]"), TEXT("{\"a\": 1} trailing")})
	{
		EXPECT_EQ(UVornicLuaJsonObject::FromString(Bad), nullptr) << TCHAR_TO_UTF8(Bad);
		EXPECT_EQ(UVornicLuaJsonArray::FromString(Bad), nullptr) << TCHAR_TO_UTF8(Bad);
	}
	const UVornicLuaJsonArray* Two = UVornicLuaJsonArray::FromString(TEXT("[1, 2]"));
	ASSERT_NE(Two, nullptr);
	EXPECT_EQ(Two->GetJsonArraySize(), 2);
	// The pretty text reads back as the same JSON.
	const UVornicLuaJsonArray* Again = UVornicLuaJsonArray::FromString(Two->ToString());
	ASSERT_NE(Again, nullptr);
	EXPECT_EQ(Again->GetNumberValue(2), 2.f);
}

namespace
{
	class LuaTexts : public ::testing::Test
	{
	protected:
		UVornicLuaManager* Utils = NewObject<UVornicLuaManager>(GetTransientPackage());
	};

	void ExpectQuat(const FQuat& Got, const FQuat& Want, const char* What)
	{
		EXPECT_NEAR(Got.X, Want.X, 1e-9) << What;
		EXPECT_NEAR(Got.Y, Want.Y, 1e-9) << What;
		EXPECT_NEAR(Got.Z, Want.Z, 1e-9) << What;
		EXPECT_NEAR(Got.W, Want.W, 1e-9) << What;
	}
}

TEST_F(LuaTexts, VectorsAndQuaternions)
{
	EXPECT_EQ(Utils->VectorToString(FVector(1, 2.5, 0.1)), TEXT("[1,2.5,0.10000000000000001]"));
	for (const TCHAR* Zero : {TEXT("[1,2]"), TEXT("[1,2,3,4]"), TEXT("{\"x\":1}"), TEXT("nonsense")})
	{
		EXPECT_EQ(Utils->VectorFromString(Zero), FVector::ZeroVector) << TCHAR_TO_UTF8(Zero);
	}
	EXPECT_EQ(Utils->VectorFromString(TEXT("[0.1,0,0]")).X, 0.1);
	UVornicLuaJsonArray* Tenth = UVornicLuaJsonArray::FromString(TEXT("[0.1,0,0]"));
	EXPECT_EQ(Utils->VectorFromJsonArray(Tenth).X, 0.10000000149011612);
	EXPECT_EQ(Utils->VectorFromJsonArray(nullptr), FVector::ZeroVector);

	ExpectQuat(Utils->QuatFromString(TEXT("[90]")), FRotator(90, 90, 90).Quaternion(), "one angle");
	ExpectQuat(Utils->QuatFromString(TEXT("[0,0,90]")), FRotator(0, 90, 0).Quaternion(), "yaw");
	ExpectQuat(Utils->QuatFromString(TEXT("[30,0,0]")), FRotator(0, 0, 30).Quaternion(), "roll");
	const FQuat Unnormalised = Utils->QuatFromString(TEXT("[0,0,0,2]"));
	EXPECT_EQ(Unnormalised.W, 2.0);
	ExpectQuat(Utils->QuatFromString(TEXT("[]")), FQuat::Identity, "empty");
	ExpectQuat(Utils->QuatFromJsonArray(Utils->QuatToJsonArray(FQuat(0, 0, 0.6, 0.8))), FQuat(0, 0, 0.6, 0.8), "round trip");
	EXPECT_EQ(Utils->QuatToString(FQuat::Identity), TEXT("[0,0,0,1]"));
}

TEST_F(LuaTexts, TransformTexts)
{
	FTransform Tilted;
	Tilted.SetRotation(FQuat(0, 0, 0, 1.2));
	EXPECT_EQ(Utils->TransformToString(Tilted), TEXT(""));
	Tilted.SetRotation(FQuat(0, 0, 0, 1.004));
	EXPECT_FALSE(Utils->TransformToString(Tilted).IsEmpty());
	FTransform Infinite;
	Infinite.SetTranslation(FVector(std::numeric_limits<double>::infinity(), 0, 0));
	EXPECT_EQ(Utils->TransformToString(Infinite), TEXT(""));

	const FString Moved = TEXT("{\"translation\":[1,2,3]}");
	FTransform FromText = Utils->TransformFromString(Moved);
	EXPECT_EQ(FromText.GetTranslation(), FVector(1, 2, 3));
	EXPECT_EQ(FromText.GetScale3D(), FVector::ZeroVector);
	ExpectQuat(FromText.GetRotation(), FQuat::Identity, "missing rotation");
	EXPECT_EQ(Utils->TransformFromJsonObject(UVornicLuaJsonObject::FromString(Moved)).GetScale3D(), FVector::OneVector);

	const FString Uniform = TEXT("{\"translation\":[5],\"scale\":[2]}");
	FromText = Utils->TransformFromString(Uniform);
	EXPECT_EQ(FromText.GetTranslation(), FVector(5));
	EXPECT_EQ(FromText.GetScale3D(), FVector(2));
	const FTransform FromObject = Utils->TransformFromJsonObject(UVornicLuaJsonObject::FromString(Uniform));
	EXPECT_EQ(FromObject.GetTranslation(), FVector::ZeroVector);
	EXPECT_EQ(FromObject.GetScale3D(), FVector::ZeroVector);

	// Texts that are not transforms give identity.
	for (const TCHAR* Bad : {TEXT(""), TEXT("[1,2,3]"), TEXT("{\"translation\":\"x\",\"rotation\":7,\"scale\":[1,1,1]}")})
	{
		const FTransform T = Utils->TransformFromString(Bad);
		ExpectQuat(T.GetRotation(), FQuat::Identity, TCHAR_TO_UTF8(Bad));
		EXPECT_EQ(T.GetTranslation(), FVector::ZeroVector) << TCHAR_TO_UTF8(Bad);
	}
	const FTransform Round = Utils->TransformFromJsonObject(Utils->TransformToJsonObject(FTransform(FQuat::Identity, FVector(1, 2, 3))));
	EXPECT_EQ(Round.GetTranslation(), FVector(1, 2, 3));
}

TEST_F(LuaTexts, MatrixTexts)
{
	// Translation sits in m4, m8, m12 of a frame whose X axis is mirrored against the engine's.
	const FTransform T = Utils->TransformFromMatrix4x4(TEXT("1,0,0,1, 0,1,0,2, 0,0,1,3, 0,0,0,1"));
	EXPECT_EQ(T.GetTranslation(), FVector(-1, 2, 3));
	EXPECT_EQ(T.GetScale3D(), FVector::OneVector);
	ExpectQuat(T.GetRotation(), FQuat::Identity, "no rotation");
	// Empty items between commas are skipped; fifteen numbers give identity.
	EXPECT_EQ(Utils->TransformFromMatrix4x4(TEXT("1,0,0,4,,0,1,0,5,,0,0,1,6,0,0,0,1")).GetTranslation(), FVector(-4, 5, 6));
	EXPECT_EQ(Utils->TransformFromMatrix4x4(TEXT("1,0,0,4,0,1,0,5,0,0,1,6,0,0,0")).GetTranslation(), FVector::ZeroVector);
	// Items read as the C library does: the numeric prefix, else 0.
	EXPECT_EQ(Utils->TransformFromMatrix4x4(TEXT("1,0,0,4cm, 0,1,0,x, 0,0,1,  6,0,0,0,1")).GetTranslation(), FVector(-4, 0, 6));
	// Scale comes from the axis lengths.
	EXPECT_NEAR(Utils->TransformFromMatrix4x4(TEXT("2,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1")).GetScale3D().X, 2.0, 1e-12);
}
