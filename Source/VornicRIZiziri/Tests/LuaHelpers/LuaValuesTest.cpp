// Struct values and engine arrays in Lua: values lent by C++ and released, copies owned by Lua,
// arrays of one element kind, and both passed to reflected functions.
#include "LuaHelpers/VornicLuaBinding.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "ScopedSetting.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UnLua.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

namespace
{
	// Each test gets a fixture of its own and so a fresh Lua state: globals such as A or C cannot
	// reach the next test. Do runs statements for what they leave in globals, Eval turns one
	// expression into text to compare.
	class LuaValues : public ::testing::Test
	{
	protected:
		LuaValues()
		{
			// L is already open here, since its member initializer runs before the constructor's
			// body.
			luaL_openlibs(L);
			VornicLua::RegisterValueTypes(L);
		}
		~LuaValues() override { lua_close(L); }

		// The chunk's result as text ("error: ..." when it fails).
		std::string Eval(const char* Chunk)
		{
			// The chunk lands inside tostring(...), so it must be a single expression; nil comes
			// back as "nil" and a whole float keeps its fraction, as in "2.0".
			const std::string Source = std::string("return tostring(") + Chunk + ")";
			if (luaL_dostring(L, Source.c_str()) != LUA_OK)
			{
				// The text is copied before the pop: Lua keeps the string's memory only while the
				// value is on the stack.
				const std::string Error = std::string("error: ") + lua_tostring(L, -1);
				lua_pop(L, 1);
				return Error;
			}
			const std::string Out = lua_tostring(L, -1);
			lua_pop(L, 1);
			return Out;
		}

		// The assertion returns from Do alone, so after a failing chunk the calling test still
		// runs on.
		void Do(const char* Chunk) { ASSERT_EQ(luaL_dostring(L, Chunk), LUA_OK) << lua_tostring(L, -1); }

		lua_State* L = luaL_newstate();
	};
}

TEST_F(LuaValues, LentStructsAreSharedUntilReleasedAndCopiesOutliveThem)
{
	TSharedPtr<VornicLua::FStructValue> Lent = MakeShared<VornicLua::FStructValue>(TBaseStructure<FLinearColor>::Get());
	*Lent->As<FLinearColor>() = FLinearColor(0.5f, 0.25f, 0, 1);
	VornicLua::PushStructRef(L, Lent);
	lua_setglobal(L, "C");
	// B is written before the copy is taken, so Kept holds 0.75 too and equals C. Assigning an
	// unknown member must raise no error, or Do would fail.
	Do("C.B = 0.75 Kept = C:Copy() C.Unknown = 3");
	EXPECT_EQ(Lent->As<FLinearColor>()->B, 0.75f) << "the script writes the lent value itself";
	EXPECT_EQ(Lent->As<FTransform>(), nullptr);
	EXPECT_EQ(Eval("C == Kept"), "true");
	EXPECT_EQ(Eval("C == FLinearColor(0.5, 0.25, 0.75, 0)"), "false");
	EXPECT_EQ(Eval("C.Unknown"), "nil");

	// The test drops its pointer and C.R turns nil: what Lua was lent does not keep the struct
	// alive.
	Lent.Reset();
	EXPECT_EQ(Eval("C.R"), "nil");
	EXPECT_NE(Eval("C:Copy()").find("attempt to call a nil value (method 'Copy')"), std::string::npos) << "a released value offers nothing";
	EXPECT_EQ(Eval("C == Kept"), "false");
	EXPECT_EQ(Eval("Kept.B"), "0.75");
	// The comma expression pushes the global first and then yields its index, -1; the pop below
	// balances it.
	EXPECT_EQ(VornicLua::ToStruct(L, (lua_getglobal(L, "C"), -1)), nullptr);
	lua_pop(L, 1);

	// A transform's members are its translation, rotation and scale, read and written as tables.
	Do("T = FTransform({1, 2, 3}, {0, 0, 0, 1}, {2, 2, 2}) T.Scale3D = {Z = 4}");
	// Scale3D was assigned a table with Z only, so X still has the constructor's 2 while Z is 4.
	EXPECT_EQ(Eval("T.Translation.Y .. ' ' .. T.Scale3D.X .. ' ' .. T.Scale3D.Z .. ' ' .. T.Rotation.W"), "2.0 2.0 4.0 1.0");
	lua_getglobal(L, "T");
	const VornicLua::FStructValue* Transform = VornicLua::ToStruct(L, -1, TBaseStructure<FTransform>::Get());
	ASSERT_NE(Transform, nullptr);
	EXPECT_TRUE(Transform->As<FTransform>()->GetTranslation().Equals(FVector(1, 2, 3)));
	EXPECT_EQ(VornicLua::ToStruct(L, -1, TBaseStructure<FLinearColor>::Get()), nullptr);
	lua_pop(L, 1);
}

TEST_F(LuaValues, ArraysTakeOnlyElementsOfTheirKind)
{
	// Add answers the new element's index or nil: 'x' gives 1, the number 5 is refused, 'z' gives
	// 2, joined as "1nil2".
	Do("A = TArray('FString') Added = tostring(A:Add('x')) .. tostring(A:Add(5)) .. tostring(A:Add('z'))");
	EXPECT_EQ(Eval("Added"), "1nil2");
	// A holds x and z here. Indices start at 1, so 0 and 3 are outside. An int32 array accepts
	// 2.5, while a bool array refuses the number 1.
	const struct
	{
		const char* Expression;
		const char* Expected;
	} Cases[] = {
		{"#A .. A:Num()", "22"},
		{"A[0]", "nil"},
		{"A:Get(3)", "nil"},
		{"A[2]", "z"},
		{"A[1.5]", "nil"},
		{"A.NoSuchMethod", "nil"},
		{"table.concat(A:ToTable(), ',')", "x,z"},
		{"TArray('NoSuchClass')", "nil"},
		{"TArray('int32'):Add(2.5)", "1"},
		{"TArray('bool'):Add(1)", "nil"},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Eval(Case.Expression), Case.Expected) << Case.Expression;
	}
	// {x, z} becomes {x, y}; the write past the end and the false change nothing; removing the
	// first element moves y to index 1.
	Do("A[2] = 'y' A[3] = 'past the end' A:Set(1, false) A:Remove(1)");
	EXPECT_EQ(Eval("#A .. A[1]"), "1y");
	lua_getglobal(L, "A");
	const VornicLua::FArray* Array = VornicLua::ToArray(L, -1);
	ASSERT_NE(Array, nullptr);
	EXPECT_EQ(Array->Kind, VornicLua::EArrayElement::Text);
	ASSERT_EQ(Array->Elements.Num(), 1);
	EXPECT_EQ(Array->Elements[0].Text, TEXT("y"));
	lua_pop(L, 1);
}

TEST_F(LuaValues, ObjectArraysFollowTheirClassAndFillArrayParameters)
{
	UVornicLuaJsonObject* Target = NewObject<UVornicLuaJsonObject>(GetTransientPackage());
	Target->Object = MakeShared<FJsonObject>();
	UVornicLuaJsonValue* Text = NewObject<UVornicLuaJsonValue>(GetTransientPackage());
	Text->SetString(TEXT("t"));
	UVornicLuaJsonValue* Number = NewObject<UVornicLuaJsonValue>(GetTransientPackage());
	Number->SetNumber(2.f);
	VornicLua::SetGlobalObject(L, "Target", Target);
	VornicLua::SetGlobalObject(L, "Text", Text);
	VornicLua::SetGlobalObject(L, "Number", Number);
	Do("V = TArray('UVornicLuaJsonValue') V:Add(Text) V:Add(Number) Refused = tostring(V:Add(Target)) Target:SetArrayField('list', V)");
	EXPECT_EQ(Eval("Refused"), "nil") << "an object array takes objects of its class only";
	const TArray<TSharedPtr<FJsonValue>>* List = nullptr;
	ASSERT_TRUE(Target->Object->TryGetArrayField(TEXT("list"), List));
	ASSERT_EQ(List->Num(), 2);
	EXPECT_EQ((*List)[0]->AsString(), TEXT("t"));
	EXPECT_EQ((*List)[1]->AsNumber(), 2.0);
}

// What a script hands the engine stops at the settings: an engine array takes no element past its
// cap (added one by one or given as a table), and a conversion follows nested tables no deeper than
// its levels (with none left, a colour's members are not read).
TEST_F(LuaValues, ArraysAndNestedTablesStopAtTheirSettings)
{
	UVornicLuaJsonObject* Target = NewObject<UVornicLuaJsonObject>(GetTransientPackage());
	Target->Object = MakeShared<FJsonObject>();
	UVornicLuaJsonValue* Text = NewObject<UVornicLuaJsonValue>(GetTransientPackage());
	Text->SetString(TEXT("t"));
	VornicLua::SetGlobalObject(L, "Target", Target);
	VornicLua::SetGlobalObject(L, "Text", Text);
	// -1 stands for a missing field, so it cannot be mistaken for an empty list.
	const auto ListLength = [&] {
		const TArray<TSharedPtr<FJsonValue>>* List = nullptr;
		return Target->Object->TryGetArrayField(TEXT("list"), List) ? List->Num() : -1;
	};
	{
		// Both overrides end with this block; the same chunks run again after it and reach 3
		// elements and 0.5.
		const VornicTest::ScopedSetting Elements(TEXT("VornicScripts"), TEXT("MaxArrayElements"), TEXT("2"));
		// The third Add answers nil, while the table of three is cut to its first two elements
		// rather than refused whole.
		Do("A = TArray('int32') for i = 1, 3 do Last = A:Add(i) end Target:SetArrayField('list', {Text, Text, Text})");
		EXPECT_EQ(Eval("#A .. ' ' .. tostring(Last)"), "2 nil");
		EXPECT_EQ(ListLength(), 2);
		const VornicTest::ScopedSetting Levels(TEXT("VornicScripts"), TEXT("MaxBindingDepth"), TEXT("0"));
		EXPECT_EQ(Eval("FLinearColor({R = 0.5}).R"), "0.0");
	}
	Do("A = TArray('int32') for i = 1, 3 do Last = A:Add(i) end Target:SetArrayField('list', {Text, Text, Text})");
	EXPECT_EQ(Eval("#A .. ' ' .. tostring(Last)"), "3 3");
	EXPECT_EQ(ListLength(), 3);
	EXPECT_EQ(Eval("FLinearColor({R = 0.5}).R"), "0.5");
}
