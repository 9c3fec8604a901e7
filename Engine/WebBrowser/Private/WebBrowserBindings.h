// Objects bound into pages: the script that makes window.ue.<name> in a document, and the calls
// that come back from it (checked, converted to the function's parameters and run).
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"

class UObject;
class UClass;
class UFunction;

// The page-side name of the binding function through which every call arrives.
#define WEBBROWSER_BINDING_FUNCTION TEXT("__vornicUeBinding")

class FWebBrowserBindings
{
public:
	struct FBinding
	{
		FString Name;
		TWeakObjectPtr<UObject> Object;
		bool bPermanent = true;
		TArray<FString> AllowedOrigins;
	};

	// What a page asked for.
	struct FCall
	{
		enum class EKind : uint8
		{
			// A function of a bound object was called.
			Invoke,
			ShowKeyboard,
			HideKeyboard,
			// window.open: the page stays, the address (in FieldText) goes to the owner.
			OpenWindow,
		};
		EKind Kind = EKind::Invoke;
		FString Object;
		FString Method;
		// Non-zero when the page waits for the result.
		int64 CallId = 0;
		TArray<TSharedPtr<class FJsonValue>> Arguments;
		FString FieldText;
	};

	// Largest call text accepted from a page, by default (Engine.ini [WebBrowser] MaxBridgeCallChars).
	static constexpr int32 MaxPayloadChars = 1 << 20;
	static int32 GetMaxPayloadChars();

	void Bind(const FString& Name, UObject* Object, bool bPermanent, const TArray<FString>& AllowedOrigins);
	// Removes the binding of that name (only when it holds Object, unless Object is null).
	bool Unbind(const FString& Name, UObject* Object);
	const FBinding* Find(const FString& Name) const;
	bool HasPermanent() const;

	// The script that sets up every document: the page-side call machinery and the permanent bindings.
	FString MakeDocumentScript() const;
	// The script that adds one binding to the current document (after MakeDocumentScript ran in it).
	FString MakeBindScript(const FString& Name) const;
	FString MakeUnbindScript(const FString& Name) const;

	// Reads a call text; false (with Why) for anything malformed.
	static bool ParseCall(const FString& Payload, FCall& Out, FString& Why);
	// Runs an Invoke call from a document of Origin. False (with Why) when the binding or function
	// is unknown, the origin is not allowed, the object is gone or an argument does not convert.
	// ResultJson gets the JSON text of {"v": result} for a function that returns something.
	bool Invoke(const FCall& Call, const FString& Origin, FString& ResultJson, FString& Why) const;

	// The callable functions of a class: lower-cased names and whether each returns something.
	static TArray<TPair<FString, bool>> ExposedFunctions(const UClass* Class);
	static UFunction* FindExposedFunction(const UClass* Class, const FString& LowerName);
	// A text as a JavaScript string literal (JSON rules, with U+2028 and U+2029 escaped).
	static FString ToScriptString(const FString& Text);

private:
	FString MakeDefineCall(const FBinding& Binding) const;

	TArray<FBinding> Bindings;
};
