/*
 * Connects engine objects to page script in both directions. Bindings are kept by lower-cased
 * name. MakeDocumentScript and MakeBindScript turn them into script that creates window.ue
 * entries, whose methods send JSON text back through the binding function. ParseCall checks that
 * text and turns it into an FCall, and Invoke looks up the binding, checks the origin, converts
 * the arguments and runs the function. A result goes out as JSON, for the page to settle the
 * promise with the matching id.
 */
#include "WebBrowserBindings.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "JsonObjectConverter.h"
#include "Misc/LimitSetting.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/UnrealType.h"

namespace
{
	// Set up once per document: keeps the binding function for itself (the page cannot call it
	// directly), and defines window.ue, the promise bookkeeping and the text-field focus reports.
	const TCHAR* const DocumentPrelude = TEXT(R"JS((function(){
var w=window,send=w.__vornicUeBinding;
if(typeof send!=='function'||w.__vornicUeDefine){return;}
try{delete w.__vornicUeBinding;}catch(e){}
var ue=(w.ue&&typeof w.ue==='object')?w.ue:{};
try{Object.defineProperty(w,'ue',{value:ue,enumerable:false,configurable:true,writable:false});}catch(e){}
var waiting={},next=1;
Object.defineProperty(w,'__vornicUeResolve',{value:function(id,ok,v){var p=waiting[id];if(p){delete waiting[id];if(ok){p[0](v);}else{p[1](new Error(String(v)));}}},configurable:true});
Object.defineProperty(w,'__vornicUeDefine',{value:function(name,origins,methods){
if(origins.length&&origins.indexOf(location.origin)<0){return;}
var o={};
methods.forEach(function(m){o[m[0]]=function(){
var args=Array.prototype.slice.call(arguments),id=m[1]?next++:0;
var p=new Promise(function(res,rej){if(id){waiting[id]=[res,rej];}else{res(undefined);}});
send(JSON.stringify({o:name,m:m[0],a:args,i:id}));return p;};});
ue[name]=Object.freeze(o);},configurable:true});
Object.defineProperty(w,'__vornicUeUndefine',{value:function(name){delete ue[name];},configurable:true});
try{w.open=function(u){var a='';try{a=new URL(String(u===undefined?'':u),location.href).href;}catch(e){a=String(u);}send(JSON.stringify({k:'open',t:a}));return null;};}catch(e){}
function editable(e){if(!e){return false;}var t=(e.tagName||'').toLowerCase();
if(t==='textarea'){return true;}
if(t==='input'){var ty=(e.type||'text').toLowerCase();return ['button','checkbox','radio','submit','reset','file','image','range','color','hidden'].indexOf(ty)<0;}
return !!e.isContentEditable;}
document.addEventListener('focusin',function(ev){if(editable(ev.target)){var v=ev.target.value;send(JSON.stringify({k:'show',t:String(v!==undefined?v:(ev.target.textContent||''))}));}},true);
document.addEventListener('focusout',function(ev){if(editable(ev.target)){send(JSON.stringify({k:'hide'}));}},true);
})();
)JS");

	FString ToJsonText(const TSharedRef<FJsonObject>& Object)
	{
		FString Text;
		TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
		FJsonSerializer::Serialize(Object, Writer);
		return Text;
	}

	bool IsCallable(const UFunction* Function)
	{
		// Network, delegate, static and editor-only functions are kept from pages. Both
		// ExposedFunctions and FindExposedFunction use this test, so what is listed and what can
		// be called agree.
		return Function && !Function->HasAnyFunctionFlags(EFunctionFlags(FUNC_Net | FUNC_Delegate | FUNC_MulticastDelegate | FUNC_Static | FUNC_EditorOnly));
	}
}

void FWebBrowserBindings::Bind(const FString& Name, UObject* Object, bool bPermanent, const TArray<FString>& AllowedOrigins)
{
	const FString Lower = Name.ToLower();
	// Removing first keeps one entry per name, so Find has a single candidate. Rebinding replaces
	// the object, the permanence and the origins together.
	Bindings.RemoveAll([&Lower](const FBinding& B) { return B.Name == Lower; });
	FBinding& Added = Bindings.AddDefaulted_GetRef();
	Added.Name = Lower;
	Added.Object = Object;
	Added.bPermanent = bPermanent;
	Added.AllowedOrigins = AllowedOrigins;
}

bool FWebBrowserBindings::Unbind(const FString& Name, UObject* Object)
{
	const FString Lower = Name.ToLower();
	return Bindings.RemoveAll([&](const FBinding& B) { return B.Name == Lower && (Object == nullptr || B.Object.Get() == Object); }) > 0;
}

const FWebBrowserBindings::FBinding* FWebBrowserBindings::Find(const FString& Name) const
{
	const FString Lower = Name.ToLower();
	// Points into the array, so the result holds only until the next Bind or Unbind.
	return Bindings.FindByPredicate([&Lower](const FBinding& B) { return B.Name == Lower; });
}

bool FWebBrowserBindings::HasPermanent() const
{
	return Bindings.ContainsByPredicate([](const FBinding& B) { return B.bPermanent; });
}

TArray<TPair<FString, bool>> FWebBrowserBindings::ExposedFunctions(const UClass* Class)
{
	TArray<TPair<FString, bool>> Out;
	// Goes from the class up to its ancestors. A name already taken is skipped, so an override in
	// the derived class decides whether the function counts as returning something.
	for (const UStruct* Type = Class; Type; Type = Type->GetSuperStruct())
	{
		const UClass* AsClass = static_cast<const UClass*>(Type);
		for (const TPair<FName, UFunction*>& Entry : AsClass->GetOwnFunctions())
		{
			if (!IsCallable(Entry.Value))
			{
				continue;
			}
			const FString Lower = Entry.Key.ToString().ToLower();
			if (!Out.ContainsByPredicate([&Lower](const TPair<FString, bool>& P) { return P.Key == Lower; }))
			{
				Out.Emplace(Lower, Entry.Value->GetReturnProperty() != nullptr);
			}
		}
	}
	// Sorting makes the generated script independent of the order in which the function maps are
	// walked.
	Out.Sort([](const TPair<FString, bool>& A, const TPair<FString, bool>& B) { return A.Key < B.Key; });
	return Out;
}

// Walks in the same order as ExposedFunctions, so a name resolves to the function that was listed.
// LowerName must already be lower case, since the engine's name is lowered before comparing.
UFunction* FWebBrowserBindings::FindExposedFunction(const UClass* Class, const FString& LowerName)
{
	for (const UStruct* Type = Class; Type; Type = Type->GetSuperStruct())
	{
		const UClass* AsClass = static_cast<const UClass*>(Type);
		for (const TPair<FName, UFunction*>& Entry : AsClass->GetOwnFunctions())
		{
			if (IsCallable(Entry.Value) && Entry.Key.ToString().ToLower() == LowerName)
			{
				return Entry.Value;
			}
		}
	}
	return nullptr;
}

FString FWebBrowserBindings::ToScriptString(const FString& Text)
{
	FString Out;
	Out.Reserve(Text.Len() + 2);
	Out.AppendChar(TEXT('"'));
	for (TCHAR C : Text)
	{
		switch (C)
		{
		case TEXT('"'): Out += TEXT("\\\""); break;
		case TEXT('\\'): Out += TEXT("\\\\"); break;
		case TEXT('\n'): Out += TEXT("\\n"); break;
		case TEXT('\r'): Out += TEXT("\\r"); break;
		case TEXT('\t'): Out += TEXT("\\t"); break;
		default:
			// Control characters are not allowed raw in JSON strings, and U+2028 and U+2029 count
			// as line ends in older JavaScript, where they would break the literal.
			if (C < 0x20 || C == 0x2028 || C == 0x2029 || C == TEXT('<'))
			{
				// '<' too, so that a text never closes a script element it is written into.
				Out += FString::Printf(TEXT("\\u%04x"), unsigned(C));
			}
			else
			{
				Out.AppendChar(C);
			}
		}
	}
	Out.AppendChar(TEXT('"'));
	return Out;
}

FString FWebBrowserBindings::MakeDefineCall(const FBinding& Binding) const
{
	UObject* Object = Binding.Object.Get();
	// A dead object gives an empty string, so the document script simply goes without that
	// binding.
	if (!Object)
	{
		return FString();
	}
	FString Origins;
	for (const FString& Origin : Binding.AllowedOrigins)
	{
		Origins += (Origins.IsEmpty() ? TEXT("") : TEXT(",")) + ToScriptString(Origin);
	}
	FString Methods;
	for (const TPair<FString, bool>& Function : ExposedFunctions(Object->GetClass()))
	{
		// Each function becomes a pair of name and flag. An object bound as "game" with GetScore,
		// which returns a value, and Quit, which does not, gives [["getscore",1],["quit",0]]. With
		// 1 the page reserves a call id and waits; with 0 its promise resolves at once.
		Methods += FString::Printf(TEXT("%s[%s,%d]"), Methods.IsEmpty() ? TEXT("") : TEXT(","), *ToScriptString(Function.Key), Function.Value ? 1 : 0);
	}
	// The && makes the line do nothing in a document where the prelude has not run.
	return FString::Printf(TEXT("window.__vornicUeDefine&&window.__vornicUeDefine(%s,[%s],[%s]);\n"), *ToScriptString(Binding.Name), *Origins, *Methods);
}

FString FWebBrowserBindings::MakeDocumentScript() const
{
	// The prelude must come first, because the define calls below use the function it installs.
	FString Script = DocumentPrelude;
	for (const FBinding& Binding : Bindings)
	{
		// Other bindings are left out, so they reach only documents in which their bind script is
		// run.
		if (Binding.bPermanent)
		{
			Script += MakeDefineCall(Binding);
		}
	}
	return Script;
}

FString FWebBrowserBindings::MakeBindScript(const FString& Name) const
{
	const FBinding* Binding = Find(Name);
	return Binding ? MakeDefineCall(*Binding) : FString();
}

FString FWebBrowserBindings::MakeUnbindScript(const FString& Name) const
{
	// Needs no entry in Bindings, so it can be made after Unbind as well.
	return FString::Printf(TEXT("window.__vornicUeUndefine&&window.__vornicUeUndefine(%s);"), *ToScriptString(Name.ToLower()));
}

namespace WebBrowserBindingsSettings
{
	const TLimitSetting<int32> MaxPayloadChars(TEXT("WebBrowser"), TEXT("MaxBridgeCallChars"), FWebBrowserBindings::MaxPayloadChars, 1024);
}

int32 FWebBrowserBindings::GetMaxPayloadChars()
{
	return WebBrowserBindingsSettings::MaxPayloadChars.Get();
}

// Out may be partly filled when this fails, for instance with an object name but no method, so it
// is only meaningful after true.
bool FWebBrowserBindings::ParseCall(const FString& Payload, FCall& Out, FString& Why)
{
	// Tested before parsing, so an oversized text costs no JSON work.
	if (Payload.Len() > GetMaxPayloadChars())
	{
		Why = FString::Printf(TEXT("a call of %d characters is too long"), Payload.Len());
		return false;
	}
	TSharedPtr<FJsonObject> Object;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Payload), Object) || !Object)
	{
		Why = TEXT("a call that is not a JSON object");
		return false;
	}
	FString Kind;
	// The prelude's own messages carry "k". A function call has no such field and goes on to the
	// checks below.
	if (Object->TryGetStringField(TEXT("k"), Kind))
	{
		if (Kind == TEXT("show"))
		{
			Out.Kind = FCall::EKind::ShowKeyboard;
			Object->TryGetStringField(TEXT("t"), Out.FieldText);
			return true;
		}
		if (Kind == TEXT("hide"))
		{
			Out.Kind = FCall::EKind::HideKeyboard;
			return true;
		}
		if (Kind == TEXT("open"))
		{
			Out.Kind = FCall::EKind::OpenWindow;
			Object->TryGetStringField(TEXT("t"), Out.FieldText);
			return true;
		}
		Why = TEXT("a call of an unknown kind");
		return false;
	}
	const TArray<TSharedPtr<FJsonValue>>* Arguments = nullptr;
	double Id = 0.0;
	if (!Object->TryGetStringField(TEXT("o"), Out.Object) || !Object->TryGetStringField(TEXT("m"), Out.Method)
		|| !Object->TryGetArrayField(TEXT("a"), Arguments) || !Arguments || !Object->TryGetNumberField(TEXT("i"), Id))
	{
		Why = TEXT("a call without object, function, arguments and id");
		return false;
	}
	// JSON numbers arrive as doubles, and 2^53 - 1 is the end of the range in which whole numbers
	// are exact. The negated test also rejects NaN, and it comes first so that the cast to int64
	// is in range. An id of 1.5 casts to 1 and fails the comparison.
	if (!(Id >= 0.0 && Id <= 9007199254740991.0) || double(int64(Id)) != Id)
	{
		Why = TEXT("a call with a bad id");
		return false;
	}
	Out.Kind = FCall::EKind::Invoke;
	Out.CallId = int64(Id);
	Out.Object = Out.Object.ToLower();
	Out.Method = Out.Method.ToLower();
	Out.Arguments = *Arguments;
	return true;
}

bool FWebBrowserBindings::Invoke(const FCall& Call, const FString& Origin, FString& ResultJson, FString& Why) const
{
	const FBinding* Binding = Find(Call.Object);
	if (!Binding)
	{
		Why = FString::Printf(TEXT("no object is bound as %s"), *Call.Object);
		return false;
	}
	// An empty list admits every origin. The page script compares location.origin as well, but
	// here the Origin handed in by the caller decides.
	if (Binding->AllowedOrigins.Num() > 0 && !Binding->AllowedOrigins.Contains(Origin))
	{
		Why = FString::Printf(TEXT("%s may not call %s"), Origin.IsEmpty() ? TEXT("a document of unknown origin") : *Origin, *Call.Object);
		return false;
	}
	UObject* Object = Binding->Object.Get();
	// Bindings do not keep their objects alive, and a page may still hold the window.ue entry of a
	// destroyed one.
	if (!Object)
	{
		Why = FString::Printf(TEXT("the object bound as %s is gone"), *Call.Object);
		return false;
	}
	UFunction* Function = FindExposedFunction(Object->GetClass(), Call.Method);
	if (!Function)
	{
		Why = FString::Printf(TEXT("%s has no function %s"), *Call.Object, *Call.Method);
		return false;
	}
	TArray<FProperty*> Params;
	FProperty* ReturnProperty = nullptr;
	// The return value is set apart; the remaining properties are matched to the page's arguments
	// by position.
	for (FProperty* P : Function->GetOwnProperties())
	{
		if (P->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			ReturnProperty = P;
		}
		else
		{
			Params.Add(P);
		}
	}
	TArray<uint8> Storage;
	// The 16 spare bytes leave room to round the start up to a multiple of 16. An address ending
	// in 8 moves up by 8, and one that is already aligned stays.
	Storage.SetNumZeroed(FMath::Max<int32>(Function->ParmsSize, 1) + 16);
	void* Parms = reinterpret_cast<void*>((reinterpret_cast<UPTRINT>(Storage.GetData()) + 15) & ~UPTRINT(15));
	Function->InitializeParms(Parms);
	bool bOk = true;
	// Surplus arguments are ignored. Missing or null ones leave the parameter at its initialized
	// value.
	for (int32 Index = 0; Index < Params.Num() && Index < Call.Arguments.Num() && bOk; ++Index)
	{
		const TSharedPtr<FJsonValue>& Argument = Call.Arguments[Index];
		if (!Argument || Argument->IsNull())
		{
			continue;
		}
		if (!FJsonObjectConverter::JsonValueToUProperty(Argument, Params[Index], Params[Index]->ContainerPtrToValuePtr<void>(Parms)))
		{
			Why = FString::Printf(TEXT("argument %d of %s.%s does not convert"), Index + 1, *Call.Object, *Call.Method);
			bOk = false;
		}
	}
	if (bOk)
	{
		Object->ProcessEvent(Function, Parms);
		if (ReturnProperty)
		{
			// The result is wrapped in an object, so a returned 5 becomes {"v":5}. A value that
			// does not convert becomes null, and a function without a return value leaves
			// ResultJson untouched.
			TSharedRef<FJsonObject> Wrapped = MakeShared<FJsonObject>();
			TSharedPtr<FJsonValue> Value = FJsonObjectConverter::UPropertyToJsonValue(ReturnProperty, ReturnProperty->ContainerPtrToValuePtr<void>(Parms));
			Wrapped->SetField(TEXT("v"), Value ? Value : MakeShared<FJsonValueNull>());
			ResultJson = ToJsonText(Wrapped);
		}
	}
	// Reached after a failed conversion too, so parameters that were already filled, such as
	// strings, release their memory. It has to follow the reading of the return value, which lives
	// in the same block.
	Function->DestroyParms(Parms);
	return bOk;
}
