// Bound objects without a browser: what a page may send, what reaches the object, what the page
// gets back, and the page's names for keys.
#include "Dom/JsonValue.h"
#include "HAL/GameThread.h"
#include "Input/Events.h"
#include "InputCoreTypes.h"
#include "Tests/ScopedSetting.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "WebBrowserBindings.h"
#include "WebBrowserKeys.h"
#include "WebBrowserTestProbe.h"

#include <gtest/gtest.h>

namespace
{
	// Lets FString values be compared with plain char literals and printed as readable text in
	// gtest's failure messages.
	std::string ToStd(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }

	// Each test gets a new probe, so the counts in Clicks and Reports begin at zero and show
	// exactly which calls got through to the object.
	class WebBrowserBindingsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			SetGameThread();
			Probe = NewObject<UWebBrowserTestProbe>(GetTransientPackage());
			// A plain C++ pointer does not keep a UObject alive. One test runs CollectGarbage, and
			// without the root entry the probe could be freed before TearDown uses it.
			Probe->AddToRoot();
		}
		void TearDown() override { Probe->RemoveFromRoot(); }

		// Parses and runs a call text as a document of Origin would send it.
		bool Call(const FWebBrowserBindings& Bindings, const FString& Payload, const FString& Origin, FString& Result, FString& Why)
		{
			FWebBrowserBindings::FCall Parsed;
			// Invoke runs only on a call that parsed. Both stages report through the same Why, so
			// a false result alone does not tell which of them refused.
			return FWebBrowserBindings::ParseCall(Payload, Parsed, Why) && Bindings.Invoke(Parsed, Origin, Result, Why);
		}

		UWebBrowserTestProbe* Probe = nullptr;
	};
}

TEST_F(WebBrowserBindingsTest, MalformedCallsAreRefused)
{
	// Each payload breaks one rule: not JSON, not an object, no "i", "a" not an array, a negative
	// "i", a fractional "i", and an unknown "k".
	const TCHAR* Bad[] = {
		TEXT("not json"),
		TEXT("[1,2]"),
		TEXT("{\"o\":\"probe\",\"m\":\"report\",\"a\":[\"x\"]}"),
		TEXT("{\"o\":\"probe\",\"m\":\"report\",\"a\":\"x\",\"i\":0}"),
		TEXT("{\"o\":\"probe\",\"m\":\"report\",\"a\":[],\"i\":-1}"),
		TEXT("{\"o\":\"probe\",\"m\":\"report\",\"a\":[],\"i\":1.5}"),
		TEXT("{\"k\":\"explode\"}"),
	};
	for (const TCHAR* Payload : Bad)
	{
		// Parsed and Why are new for each payload, so a reason left by the previous one cannot
		// satisfy the check below.
		FWebBrowserBindings::FCall Parsed;
		FString Why;
		EXPECT_FALSE(FWebBrowserBindings::ParseCall(Payload, Parsed, Why)) << ToStd(Payload);
		EXPECT_FALSE(Why.IsEmpty());
	}
	FWebBrowserBindings::FCall Parsed;
	FString Why;
	// The filler alone has MaxPayloadChars characters and the JSON around it adds 19, so this
	// otherwise valid call is over the cap.
	const FString Huge = FString(TEXT("{\"k\":\"show\",\"t\":\"")) + FString::ChrN(FWebBrowserBindings::MaxPayloadChars, TEXT('x')) + TEXT("\"}");
	EXPECT_FALSE(FWebBrowserBindings::ParseCall(Huge, Parsed, Why));
	{
		// The setting lowers the cap: a call of 2,000 characters is then too long.
		const VornicTests::FScopedSetting Lower(TEXT("WebBrowser"), TEXT("MaxBridgeCallChars"), TEXT("1024"));
		const FString Long = FString(TEXT("{\"k\":\"show\",\"t\":\"")) + FString::ChrN(2000, TEXT('x')) + TEXT("\"}");
		EXPECT_FALSE(FWebBrowserBindings::ParseCall(Long, Parsed, Why));
		EXPECT_TRUE(Why.Contains(TEXT("too long"))) << ToStd(Why);
	}

	ASSERT_TRUE(FWebBrowserBindings::ParseCall(TEXT("{\"k\":\"show\",\"t\":\"typed\"}"), Parsed, Why));
	EXPECT_EQ(Parsed.Kind, FWebBrowserBindings::FCall::EKind::ShowKeyboard);
	EXPECT_EQ(ToStd(Parsed.FieldText), "typed");
}

TEST_F(WebBrowserBindingsTest, CallsReachTheObjectWithConvertedArgumentsAndResults)
{
	FWebBrowserBindings Bindings;
	// Bound as "Probe" but called as "probe" and "PROBE": object names match whatever their case.
	// The empty origin list admits every document, even one whose origin is empty.
	Bindings.Bind(TEXT("Probe"), Probe, true, {});
	FString Result;
	FString Why;
	ASSERT_TRUE(Call(Bindings, TEXT("{\"o\":\"probe\",\"m\":\"clicked\",\"a\":[\"hi\",3],\"i\":0}"), TEXT("http://127.0.0.1"), Result, Why)) << ToStd(Why);
	ASSERT_EQ(Probe->Clicks.Num(), 1);
	EXPECT_EQ(ToStd(Probe->Clicks[0]), "hi 3");
	EXPECT_TRUE(Result.IsEmpty());

	// Missing arguments keep their defaults, extra ones are ignored.
	ASSERT_TRUE(Call(Bindings, TEXT("{\"o\":\"PROBE\",\"m\":\"Clicked\",\"a\":[\"only\"],\"i\":0}"), FString(), Result, Why));
	EXPECT_EQ(ToStd(Probe->Clicks.Last()), "only 0");
	ASSERT_TRUE(Call(Bindings, TEXT("{\"o\":\"probe\",\"m\":\"add\",\"a\":[2,40,7],\"i\":5}"), FString(), Result, Why));
	// 2 + 40 = 42, with the extra 7 ignored. A returned value comes back as JSON under "v",
	// whereas clicked leaves Result empty.
	EXPECT_EQ(ToStd(Result), "{\"v\":42}");

	// Unknown objects and functions, network functions and arguments that do not fit are refused.
	EXPECT_FALSE(Call(Bindings, TEXT("{\"o\":\"nobody\",\"m\":\"report\",\"a\":[],\"i\":0}"), FString(), Result, Why));
	EXPECT_FALSE(Call(Bindings, TEXT("{\"o\":\"probe\",\"m\":\"missing\",\"a\":[],\"i\":0}"), FString(), Result, Why));
	EXPECT_FALSE(Call(Bindings, TEXT("{\"o\":\"probe\",\"m\":\"server_secret\",\"a\":[\"x\"],\"i\":0}"), FString(), Result, Why));
	// An object cannot be converted to a number, so the call is refused instead of running with a
	// default in its place.
	EXPECT_FALSE(Call(Bindings, TEXT("{\"o\":\"probe\",\"m\":\"add\",\"a\":[{\"x\":1},2],\"i\":1}"), FString(), Result, Why));
	EXPECT_EQ(Probe->Reports.Num(), 0);
	TArray<FString> Names;
	for (const TPair<FString, bool>& F : FWebBrowserBindings::ExposedFunctions(Probe->GetClass()))
	{
		Names.Add(F.Key + (F.Value ? TEXT("()") : TEXT("")));
	}
	// The whole list is compared, so exposing another function on the probe changes this text. The
	// "()" marks a function whose flag is true, here only add; server_secret must stay out.
	EXPECT_EQ(ToStd(FString::Join(Names, TEXT(" "))), "add() clicked report");
}

TEST_F(WebBrowserBindingsTest, ABindingLimitedToOriginsRefusesOtherDocuments)
{
	FWebBrowserBindings Bindings;
	Bindings.Bind(TEXT("probe"), Probe, true, {TEXT("http://127.0.0.1")});
	FString Result;
	FString Why;
	EXPECT_FALSE(Call(Bindings, TEXT("{\"o\":\"probe\",\"m\":\"report\",\"a\":[\"x\"],\"i\":0}"), TEXT("http://127.0.0.2"), Result, Why));
	// An empty origin does not count as unrestricted: once a binding has a list, a document
	// without an origin is refused too.
	EXPECT_FALSE(Call(Bindings, TEXT("{\"o\":\"probe\",\"m\":\"report\",\"a\":[\"x\"],\"i\":0}"), FString(), Result, Why));
	EXPECT_TRUE(Call(Bindings, TEXT("{\"o\":\"probe\",\"m\":\"report\",\"a\":[\"x\"],\"i\":0}"), TEXT("http://127.0.0.1"), Result, Why));
	EXPECT_EQ(Probe->Reports.Num(), 1);
	// The page-side definition carries the same list.
	EXPECT_TRUE(Bindings.MakeBindScript(TEXT("probe")).Contains(TEXT("[\"http://127.0.0.1\"]")));

	// A binding whose object is gone answers nothing.
	UWebBrowserTestProbe* Gone = NewObject<UWebBrowserTestProbe>(GetTransientPackage());
	// This probe is not rooted and its origin list is empty, so the refusal below can only come
	// from the object being gone, not from the origin check.
	Bindings.Bind(TEXT("gone"), Gone, true, {});
	Gone->MarkAsGarbage();
	CollectGarbage();
	EXPECT_FALSE(Call(Bindings, TEXT("{\"o\":\"gone\",\"m\":\"report\",\"a\":[\"x\"],\"i\":0}"), FString(), Result, Why));
	// With a null object the name alone is enough, so a binding can still be removed after its
	// object has died.
	EXPECT_TRUE(Bindings.Unbind(TEXT("Gone"), nullptr));
	EXPECT_FALSE(Bindings.Unbind(TEXT("probe"), NewObject<UWebBrowserTestProbe>(GetTransientPackage()))) << "only the bound object unbinds";
}

TEST_F(WebBrowserBindingsTest, TextsBecomeScriptStringsThatCannotEscape)
{
	struct FCase
	{
		const TCHAR* Text;
		const char* Literal;
	};
	// The expected texts include the surrounding quotes. Escaping "<" keeps "</script>" from
	// closing a script element, and U+2028 and U+2029 are line separators that older JavaScript
	// does not accept raw inside a string.
	const FCase Cases[] = {
		{TEXT("plain"), "\"plain\""},
		{TEXT("a\"b\\c"), "\"a\\\"b\\\\c\""},
		{TEXT("line\nnext\r"), "\"line\\nnext\\r\""},
		{TEXT("</script>"), "\"\\u003c/script>\""},
		{TEXT("\x2028\x2029\x01"), "\"\\u2028\\u2029\\u0001\""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ToStd(FWebBrowserBindings::ToScriptString(Case.Text)), Case.Literal);
	}
}

TEST(WebBrowserKeysTest, KeysHaveThePagesNames)
{
	struct FCase
	{
		const TCHAR* Engine;
		bool bShift;
		const char* Key;
		const char* Code;
		int32 KeyCode;
	};
	// Shift changes only Key: A gives "a" or "A", while Code stays "KeyA" and KeyCode 65. Engine
	// names can differ from the page's, as Left does from "ArrowLeft".
	const FCase Cases[] = {
		{TEXT("Enter"), false, "Enter", "Enter", 13},
		{TEXT("BackSpace"), false, "Backspace", "Backspace", 8},
		{TEXT("A"), false, "a", "KeyA", 65},
		{TEXT("A"), true, "A", "KeyA", 65},
		{TEXT("Seven"), false, "7", "Digit7", 55},
		{TEXT("Semicolon"), true, ":", "Semicolon", 186},
		{TEXT("F5"), false, "F5", "F5", 116},
		{TEXT("Left"), false, "ArrowLeft", "ArrowLeft", 37},
	};
	for (const FCase& Case : Cases)
	{
		FWebBrowserKey Key;
		ASSERT_TRUE(WebBrowserKeyFor(FKey(Case.Engine), Case.bShift, Key)) << ToStd(Case.Engine);
		EXPECT_EQ(ToStd(Key.Key), Case.Key);
		EXPECT_EQ(ToStd(Key.Code), Case.Code);
		EXPECT_EQ(Key.KeyCode, Case.KeyCode);
	}
	FWebBrowserKey Key;
	// A gamepad button has no keyboard equivalent in a page, so the lookup returns false.
	EXPECT_FALSE(WebBrowserKeyFor(EKeys::Gamepad_FaceButton_Bottom, false, Key));
	// Left Shift, left Control and right Alt are held. DevTools counts Alt as 1, Control as 2 and
	// Shift as 8, so the sum is 11; either side's key sets the bit.
	EXPECT_EQ(WebBrowserModifierBits(FModifierKeysState(true, false, true, false, false, true, false, false, false)), 1 | 2 | 8);
}
