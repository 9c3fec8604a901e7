/*
 * Connects the script of a web page with the scene. A shim script gives the page functions such as
 * triggerEvent and setVariant; they call the bound page object, which forwards to the JS_ methods.
 * Those that change the scene ask RouteToRoom first, then act directly with authority or hand the
 * request to the server through the RPC caller. In the other direction, the authority copies the
 * event variables into RepVariables, which replicate, and PushVariablesToPage runs a script built
 * from them. Variable changes only set a dirty flag, and the next tick renews the copy once.
 */
#include "GUI/VornicWebPageBridgeComponent.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/GameInstance.h"
#include "GUI/VornicWebBrowser.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Net/UnrealNetwork.h"
#include "System/VornicWorldFieldFocus.h"
#include "Data/VornicData.h"
#include "Data/VornicGUID.h"
#include "Data/VornicPackage.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "System/VornicViewerGameState.h"
#include "Misc/LimitSetting.h"
#include "Misc/Redaction.h"

UVornicWebPageBridgeComponent::UVornicWebPageBridgeComponent()
{
	// Needed for RepVariables to reach the clients.
	SetIsReplicated(true);
	PrimaryComponentTick.bCanEverTick = true;
	JSBridge = CreateDefaultSubobject<UVornicWebPageJSBridge>(TEXT("JSBridge"));
	if (JSBridge)
	{
		JSBridge->Bridge = this;
	}
}

void UVornicWebPageBridgeComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UVornicWebPageBridgeComponent, RepVariables);
}

// Null when any link on the way is absent, for instance before the game state has arrived on a
// client. Callers then do nothing.
AVornicEventManager* UVornicWebPageBridgeComponent::GetEventManager() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	return IsValid(Events) ? Events : nullptr;
}

// Decides between acting here and asking the server. A component without an owner counts as having
// no authority.
bool UVornicWebPageBridgeComponent::OwnerHasAuthority() const
{
	const AActor* Owner = GetOwner();
	return Owner && Owner->HasAuthority();
}

UVornicPackage* UVornicWebPageBridgeComponent::GetMainPackage() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	return Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
}

void UVornicWebPageBridgeComponent::DoTriggerEvent(const FString& Id, const FString& Value)
{
	if (AVornicEventManager* Events = GetEventManager())
	{
		// An ID that has no event yet gets one, so the page may trigger it before anything
		// listens.
		Events->GetOrCreateDynamicCustomEvent(Id).Broadcast(Value);
	}
}

// The GUID is tried first and the name only if that finds nothing. Returns the variable written,
// or null, so that JS_SetVariable announces only writes that took place.
UEventsVariable* UVornicWebPageBridgeComponent::DoSetVariable(const FString& GuidOrEmpty, const FString& NameOrEmpty, const FString& Value)
{
	const AVornicEventManager* Events = GetEventManager();
	if (!Events)
	{
		return nullptr;
	}
	UEventsVariable* Variable = GuidOrEmpty.IsEmpty() ? nullptr : Events->GetVariableByGUID(FVornicGUID(UVornicData::MainPackageID, NormalisePageGuid(GuidOrEmpty)));
	if (!Variable && !NameOrEmpty.IsEmpty())
	{
		Variable = Events->GetVariableByName(NameOrEmpty);
	}
	if (!Variable)
	{
		return nullptr;
	}
	Variable->ValueFromString(Value);
	// Set here as well, so the next tick renews the copy even if this variable has no listener
	// registered yet.
	bVariablesDirty = true;
	return Variable;
}

// Applies the state first and the single visibilities on top of it, so they win over what the
// state set. An unknown state does not stop the visibilities.
void UVornicWebPageBridgeComponent::DoSetVariant(const FString& RawStateId, const FString& VisibilitiesJson)
{
	UVornicPackage* Package = GetMainPackage();
	if (!Package)
	{
		return;
	}
	if (AVornicSceneState* State = Package->FindSceneState(FVornicGUID(UVornicData::MainPackageID, NormalisePageGuid(RawStateId))); IsValid(State))
	{
		State->Apply();
	}
	if (VisibilitiesJson.IsEmpty())
	{
		return;
	}
	TArray<TSharedPtr<FJsonValue>> Entries;
	const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(VisibilitiesJson);
	// Text that is no JSON array ends the call here, with the state already applied.
	if (!FJsonSerializer::Deserialize(Reader, Entries))
	{
		return;
	}
	for (const TSharedPtr<FJsonValue>& Entry : Entries)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		FString NodeIndex;
		// Entries look like {"nodeIndex":"...","visible":false}. One of another shape is skipped
		// and the rest still apply.
		if (!Entry || !Entry->TryGetObject(Object) || !Object || !(*Object)->TryGetStringField(TEXT("nodeIndex"), NodeIndex) || NodeIndex.IsEmpty())
		{
			continue;
		}
		// An entry without "visible" shows its node.
		bool bVisible = true;
		(*Object)->TryGetBoolField(TEXT("visible"), bVisible);
		const FVornicGUID Key(UVornicData::MainPackageID, NormalisePageGuid(NodeIndex));
		const FVornicEntityRef* Ref = Key.IsValid() ? Package->GetEntityRef(Key) : nullptr;
		if (AVornicTransformNode* Node = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr; IsValid(Node))
		{
			Node->SetVisibility(bVisible, true);
		}
	}
}

// Takes the ID as a GUID first, then as a unique name or sequence name regardless of case. The
// first match in list order plays.
void UVornicWebPageBridgeComponent::DoPlaySequence(const FString& RawId)
{
	UVornicPackage* Package = GetMainPackage();
	if (!Package)
	{
		return;
	}
	AVornicAnimationSequence* Sequence = Package->FindSequences(FVornicGUID(UVornicData::MainPackageID, NormalisePageGuid(RawId)));
	if (!IsValid(Sequence))
	{
		Sequence = nullptr;
		// Names are compared with the ID as the page gave it, because normalising would strip
		// braces that belong to a name.
		for (AVornicAnimationSequence* Candidate : Package->Sequences)
		{
			if (IsValid(Candidate) && (Candidate->UniqueName.Equals(RawId, ESearchCase::IgnoreCase) || Candidate->SequenceName.Equals(RawId, ESearchCase::IgnoreCase)))
			{
				Sequence = Candidate;
				break;
			}
		}
	}
	if (!Sequence)
	{
		return;
	}
	// Resets the range to the full length; otherwise a narrower range set earlier would cut the
	// playback short.
	Sequence->SetPlayRange(float(Sequence->GetFullRangeStartFrame()), float(Sequence->GetFullRangeEndFrame()));
	Sequence->PlayFromStart();
}

// May run twice in one window without wrapping the timers twice, since __vornicByUser marks that
// part as done. The wrappers remember the cause when a callback is scheduled: a timeout set in a
// click handler still counts as the user's, though the click event is over by then. Setters write
// the page's own table before calling the bridge, so a getter sees the new value at once; true
// written to a numeric variable becomes 1. A mouse press on a single-choice select is cancelled
// and a list of buttons is drawn instead.
const TCHAR* UVornicWebPageBridgeComponent::ShimScript()
{
	// Two parts: whether the running script was caused by the user (kept from an earlier run), then
	// the page functions, field focus and the page-drawn drop-down lists; "vornicready" ends it.
	return TEXT(R"VORNICSHIM(
(function(){
var w=window;
if(!w.__vornicByUser){
var kinds={};
['click','dblclick','auxclick','contextmenu','wheel','mousedown','mouseup','mousemove','mouseover','mouseout','mouseenter','mouseleave',
'pointerdown','pointerup','pointermove','pointerover','pointerout','pointerenter','pointerleave','pointercancel',
'touchstart','touchend','touchmove','touchcancel','keydown','keyup','keypress','beforeinput','input','change','submit','reset'].forEach(function(k){kinds[k]=1;});
var carried=null;
var byUser=function(){
var e=w.event;
if(e&&kinds[e.type]&&(e.isTrusted||e.__vornicUser)){return true;}
if(carried!==null){return carried;}
var a=w.navigator&&w.navigator.userActivation;
return !!(a&&a.isActive);
};
var carry=function(f){
if(typeof f!=='function'){return f;}
var cause=byUser();
return function(){var before=carried;carried=cause;try{return f.apply(this,arguments);}finally{carried=before;}};
};
['setTimeout','setInterval','requestAnimationFrame','queueMicrotask'].forEach(function(n){
var orig=w[n];
if(typeof orig!=='function'){return;}
w[n]=function(f){var a=Array.prototype.slice.call(arguments);a[0]=carry(f);return orig.apply(this,a);};
});
if(w.Promise&&w.Promise.prototype.then){
var then=w.Promise.prototype.then;
w.Promise.prototype.then=function(a,b){return then.call(this,carry(a),carry(b));};
}
w.__vornicByUser=byUser;
}
if(!w.__vornicVars){w.__vornicVars={byGuid:{},byName:{}};}
var vars=function(){var v=w.__vornicVars;if(!v.byGuid){v.byGuid={};}if(!v.byName){v.byName={};}return v;};
var bridge=function(){return w.ue&&w.ue.vornicpage?w.ue.vornicpage:null;};
var str=function(x){return x===null||x===undefined?'':String(x);};
var user=function(){return !!w.__vornicByUser();};
var guid=function(g){return str(g).replace(/[{}\s]/g,'').toLowerCase();};
w.triggerEvent=function(id,value){var b=bridge();if(b){b.triggerevent(str(id),str(value),user());}};
w.playAnimation=function(id,start,end){var b=bridge();if(b){b.playanimation(str(id),user());}};
w.setVariant=function(id,vis){
var b=bridge();if(!b){return;}
var json='';
if(vis!==null&&vis!==undefined){try{json=JSON.stringify(vis);if(json===undefined){json='';}}catch(e){json='';}}
b.setvariant(str(id),json,user());
};
w.getVariableValueByGuid=function(g){var m=vars().byGuid,k=guid(g);return Object.prototype.hasOwnProperty.call(m,k)?m[k]:'';};
w.getVariableValueByName=function(n){var m=vars().byName,k=str(n);return Object.prototype.hasOwnProperty.call(m,k)?m[k]:'';};
var setIn=function(m,k,value){
if(typeof value==='boolean'&&typeof m[k]==='number'){value=value?1:0;}
m[k]=value;
return value;
};
w.setVariableValueByGuid=function(g,value){
var c=user();
value=setIn(vars().byGuid,guid(g),value);
var b=bridge();if(b){b.setvariablebyguid(str(g),str(value),c);}
};
w.setVariableValueByName=function(n,value){
var c=user();
value=setIn(vars().byName,str(n),value);
var b=bridge();if(b){b.setvariablebyname(str(n),str(value),c);}
};
w.open=function(url){var b=bridge();if(b){b.openurl(str(url));}return null;};
var plain={button:1,submit:1,reset:1,checkbox:1,radio:1,range:1,color:1,file:1,image:1,hidden:1};
var editable=function(el){
if(!el||el.nodeType!==1){return false;}
if(el.isContentEditable||el.tagName==='TEXTAREA'||el.tagName==='SELECT'){return true;}
if(el.tagName!=='INPUT'){return false;}
return !plain[(el.getAttribute('type')||'text').toLowerCase()];
};
var d=w.document;
d.addEventListener('focusin',function(e){if(editable(e.target)){var b=bridge();if(b){b.fieldfocus('1');}}},true);
d.addEventListener('focusout',function(e){if(editable(e.target)){var b=bridge();if(b){b.fieldfocus('0');}}},true);
var list=null,listFor=null;
var close=function(){if(list&&list.parentNode){list.parentNode.removeChild(list);}list=null;listFor=null;};
var noBack=function(c){return !c||c==='transparent'||/^rgba\(.*,\s*0\)$/.test(c);};
var open=function(sel){
close();
var cs=w.getComputedStyle(sel),r=sel.getBoundingClientRect();
var fg=cs.color,bg=cs.backgroundColor;
if(noBack(bg)){fg='#000';bg='#fff';}
var l=d.createElement('div');
l.setAttribute('data-vornic-list','1');
var s=l.style;
s.position='fixed';s.left=r.left+'px';s.width=r.width+'px';s.maxHeight=Math.round(w.innerHeight/2)+'px';
s.overflowY='auto';s.boxSizing='border-box';s.zIndex='2147483647';s.font=cs.font;s.borderRadius=cs.borderRadius;
s.color=fg;s.background=bg;s.border='1px solid '+fg;
Array.prototype.forEach.call(sel.options,function(o,i){
var btn=d.createElement('button'),t=btn.style;
btn.type='button';btn.textContent=o.text;btn.disabled=o.disabled;
t.display='block';t.width='100%';t.boxSizing='border-box';t.textAlign='left';
t.paddingTop=cs.paddingTop;t.paddingRight=cs.paddingRight;t.paddingBottom=cs.paddingBottom;t.paddingLeft=cs.paddingLeft;
t.margin='0';t.border='none';t.borderRadius='0';t.font='inherit';t.color='inherit';
t.background=i===sel.selectedIndex?'rgba(128,128,128,0.35)':'transparent';
t.opacity=o.disabled?'0.5':'1';t.cursor=o.disabled?'default':'pointer';
btn.addEventListener('click',function(){
var c=user();
close();
if(sel.selectedIndex!==i){
sel.selectedIndex=i;
['input','change'].forEach(function(k){var ev=new Event(k,{bubbles:true});ev.__vornicUser=c;sel.dispatchEvent(ev);});
}
});
l.appendChild(btn);
});
d.body.appendChild(l);
var h=l.getBoundingClientRect().height;
var top=r.bottom;
if(top+h>w.innerHeight&&r.top-h>=0){top=r.top-h;}
s.top=top+'px';
list=l;listFor=sel;
};
d.addEventListener('mousedown',function(e){
var t=e.target;
if(list&&list.contains(t)){return;}
var sel=t&&t.closest?t.closest('select'):null;
if(sel&&!sel.disabled&&!sel.multiple&&sel.size<=1){
e.preventDefault();
if(listFor===sel){close();}else{open(sel);}
return;
}
close();
},true);
d.addEventListener('keydown',function(e){
if(e.key!=='Escape'){return;}
if(list){close();}
var a=d.activeElement;
if(editable(a)&&a===e.target){a.blur();}
},true);
w.addEventListener('resize',close);
d.addEventListener('scroll',function(e){if(!list||!list.contains(e.target)){close();}},true);
w.dispatchEvent(new Event('vornicready'));
})();
)VORNICSHIM");
}

FString UVornicWebPageBridgeComponent::ShimHtml()
{
	// The shim must never contain a closing script tag, which would end the element early.
	return FString(TEXT("<script>")) + ShimScript() + TEXT("</script>");
}

namespace VornicWebPageBridgeEscape
{
	// Text inside a single-quoted script string, in one pass: backslash, quote, CR and LF, and the
	// line and paragraph separators (they end a line in older script parsers).
	void AppendEscaped(FString& Out, const FString& Text)
	{
		const int32 Len = Text.Len();
		const TCHAR* Chars = *Text;
		// Start of the stretch not copied yet; plain stretches are copied whole. For "it's", index
		// 2 copies "it", adds the escaped quote and moves Run to 3, and the last Flush adds "s".
		int32 Run = 0;
		auto Flush = [&](int32 End) {
			if (End > Run)
			{
				Out.AppendChars(Chars + Run, End - Run);
			}
		};
		for (int32 Index = 0; Index < Len; ++Index)
		{
			const TCHAR* Escape = nullptr;
			switch (Chars[Index])
			{
			case TEXT('\\'): Escape = TEXT("\\\\"); break;
			case TEXT('\''): Escape = TEXT("\\'"); break;
			case TEXT('\r'): Escape = TEXT("\\r"); break;
			case TEXT('\n'): Escape = TEXT("\\n"); break;
			case TCHAR(0x2028): Escape = TEXT("\\u2028"); break;
			case TCHAR(0x2029): Escape = TEXT("\\u2029"); break;
			default: break;
			}
			if (Escape)
			{
				Flush(Index);
				Out += Escape;
				Run = Index + 1;
			}
		}
		// Copies what follows the last escape, which is the whole text if nothing needed escaping.
		Flush(Len);
	}
}

FString UVornicWebPageBridgeComponent::EscapeForJs(const FString& Text)
{
	FString Out;
	Out.Reserve(Text.Len() + 8);
	VornicWebPageBridgeEscape::AppendEscaped(Out, Text);
	return Out;
}

// " {AB-12} " becomes "ab-12". The snapshot stores its GUIDs in this form and the shim lowers its
// lookup keys likewise, so the two have to stay in step.
FString UVornicWebPageBridgeComponent::NormalisePageGuid(const FString& Text)
{
	FString Out = Text.Replace(TEXT("{"), TEXT("")).Replace(TEXT("}"), TEXT(""));
	Out.TrimStartAndEndInline();
	return Out.ToLower();
}

// Places the snippet directly behind the opening head tag, so it runs before the scripts the page
// has in its head. Without a usable head it goes to the very front.
void UVornicWebPageBridgeComponent::InjectIntoHead(FString& Html, const FString& Snippet)
{
	// The head tag is "<head" followed by ">" or blanks and attributes ("<header" is not it).
	for (int32 From = 0;;)
	{
		const int32 Tag = Html.Find(TEXT("<head"), ESearchCase::IgnoreCase, ESearchDir::FromStart, From);
		if (Tag == INDEX_NONE)
		{
			break;
		}
		// Five is the length of the text searched for, which makes this the index of the character
		// behind it.
		const int32 After = Tag + 5;
		// At the end of the text the null character fits neither case below, so the search goes
		// on, finds nothing and ends.
		const TCHAR Next = After < Html.Len() ? Html[After] : TEXT('\0');
		if (Next == TEXT('>') || FChar::IsWhitespace(Next))
		{
			const int32 Close = Html.Find(TEXT(">"), ESearchCase::CaseSensitive, ESearchDir::FromStart, After);
			if (Close != INDEX_NONE)
			{
				Html.InsertAt(Close + 1, Snippet);
				return;
			}
			break;
		}
		// Moves past the longer tag name that matched; without this the same place would be found
		// forever.
		From = After;
	}
	Html.InsertAt(0, Snippet);
}

void UVornicWebPageBridgeComponent::BindTo(UVornicWebBrowser* Browser)
{
	UVornicWebPageJSBridge* PageObject = Browser ? GetPageObject() : nullptr;
	if (!PageObject)
	{
		return;
	}
	TSharedPtr<WBBindUObjectParams> Params = MakeShared<WBBindUObjectParams>();
	// Has to equal the name under which the shim looks up its bridge. It is in lower case because
	// the browser binds names that way.
	Params->Name = TEXT("vornicpage");
	Params->Object = PageObject;
	Params->bIsPermanent = true;
	// Only the authored page (the viewer's base address) and the node's own origin reach the scene.
	Params->AllowedOrigins.Add(UVornicWebBrowser::LocalBaseOrigin());
	// Read only at this moment, so the origin has to be set before BindTo is called.
	if (!TrustedOrigin.IsEmpty())
	{
		Params->AllowedOrigins.AddUnique(TrustedOrigin);
	}
	Browser->BindUObjectOnLoad(Params);
	// JS_FieldFocus needs the browser later to find the widget that is being edited.
	BoundBrowser = Browser;
}

void UVornicWebPageBridgeComponent::PageLoaded(bool bShimInjected)
{
	bPageLoaded = true;
	// A page that already carries the shim must not run it again, or its focus and mouse listeners
	// would be added twice.
	if (!bShimInjected)
	{
		RunScript.ExecuteIfBound(ShimScript());
	}
	// A new page starts with empty tables, so it gets the current values at once instead of at the
	// next change.
	PushVariablesToPage();
}

UVornicWebPageJSBridge* UVornicWebPageBridgeComponent::GetPageObject()
{
	// Covers the case that the constructor left no page object.
	if (!JSBridge)
	{
		JSBridge = NewObject<UVornicWebPageJSBridge>(this, TEXT("JSBridge"));
		JSBridge->Bridge = this;
	}
	return JSBridge;
}

// Returns whether the caller may go on and carry out the action. Outside a relay session that is
// always so.
bool UVornicWebPageBridgeComponent::RouteToRoom(bool bUser, const FString& Action, const FString& Id, const TSharedPtr<FJsonValue>& Payload)
{
	if (!UVornicCollabSceneSession::IsRelaySession(this))
	{
		return true;
	}
	// What the user did travels from their own machine; what the page did by itself, from the
	// room's host only.
	if (!bUser && !UVornicCollabSceneSession::IsRoomHostOrSolo(this))
	{
		// Each machine in the room may run the same page. If its timer fires on three of them,
		// only the host's copy changes the scene.
		return false;
	}
	// An empty action asks for permission only; JS_SetVariable uses this and announces the
	// variable itself after the write.
	if (!Action.IsEmpty())
	{
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->NotifyPageAction(GetOwner(), Action, Id, Payload);
		}
	}
	return true;
}

namespace VornicWebPageBridgeLocal
{
	// A client can send a server RPC only through something its own connection owns, so the call
	// goes by way of the local player's controller.
	UVornicGlobalRpcCaller* FindRpcCaller(const UObject* Context)
	{
		UWorld* World = Context ? Context->GetWorld() : nullptr;
		AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		return Controller ? Controller->GetGlobalRpcCaller() : nullptr;
	}
}

void UVornicWebPageBridgeComponent::JS_TriggerEvent(const FString& Id, const FString& Value, bool bUser)
{
	// RouteToRoom has to stay last in the condition: it may tell the room about the action, which
	// must not happen for an empty ID or without an owner.
	if (Id.IsEmpty() || !GetOwner() || !RouteToRoom(bUser, TEXT("ev"), Id, MakeShared<FJsonValueString>(Value)))
	{
		return;
	}
	if (OwnerHasAuthority())
	{
		DoTriggerEvent(Id, Value);
	}
	else if (UVornicGlobalRpcCaller* Caller = VornicWebPageBridgeLocal::FindRpcCaller(this))
	{
		// The owner goes along so that the server can tell which actor's page is asking.
		Caller->Server_PageTriggerCustomEvent(GetOwner(), Id, Value);
	}
}

void UVornicWebPageBridgeComponent::JS_PlayAnimation(const FString& Id, bool bUser)
{
	if (Id.IsEmpty() || !GetOwner() || !RouteToRoom(bUser, TEXT("seq"), Id, nullptr))
	{
		return;
	}
	if (OwnerHasAuthority())
	{
		DoPlaySequence(Id);
	}
	else if (UVornicGlobalRpcCaller* Caller = VornicWebPageBridgeLocal::FindRpcCaller(this))
	{
		Caller->Server_PagePlaySequence(GetOwner(), Id);
	}
}

// The room receives the visibilities as parsed JSON, whereas DoSetVariant and the server get the
// original text.
void UVornicWebPageBridgeComponent::JS_SetVariant(const FString& Id, const FString& VisibilitiesJson, bool bUser)
{
	if (Id.IsEmpty() || !GetOwner())
	{
		return;
	}
	TSharedPtr<FJsonValue> Payload;
	if (!VisibilitiesJson.IsEmpty())
	{
		const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(VisibilitiesJson);
		if (!FJsonSerializer::Deserialize(Reader, Payload))
		{
			// Unreadable JSON travels as no payload, and the variant's ID is still announced.
			Payload.Reset();
		}
	}
	if (!RouteToRoom(bUser, TEXT("variant"), Id, Payload))
	{
		return;
	}
	if (OwnerHasAuthority())
	{
		DoSetVariant(Id, VisibilitiesJson);
	}
	else if (UVornicGlobalRpcCaller* Caller = VornicWebPageBridgeLocal::FindRpcCaller(this))
	{
		Caller->Server_PageSetVariant(GetOwner(), Id, VisibilitiesJson);
	}
}

void UVornicWebPageBridgeComponent::JS_SetVariable(const FString& Guid, const FString& Name, const FString& Value, bool bUser)
{
	// Either the GUID or the name is enough.
	if ((Guid.IsEmpty() && Name.IsEmpty()) || !GetOwner() || !RouteToRoom(bUser, FString(), FString(), nullptr))
	{
		return;
	}
	if (OwnerHasAuthority())
	{
		UEventsVariable* Written = DoSetVariable(Guid, Name, Value);
		// Announced only after a write that found its variable, so the room hears of no unknown
		// names.
		if (Written && UVornicCollabSceneSession::IsRelaySession(this))
		{
			if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
			{
				Session->NotifyVariable(Written);
			}
		}
	}
	else if (UVornicGlobalRpcCaller* Caller = VornicWebPageBridgeLocal::FindRpcCaller(this))
	{
		Caller->Server_PageSetVariable(GetOwner(), Guid, Name, Value);
	}
}

namespace VornicWebPageBridgeLocal
{
	const TLimitSetting<int32> MaxOutsideOpensPerMinute(TEXT("WebBrowser"), TEXT("MaxOutsideOpensPerMinute"), UVornicWebPageBridgeComponent::MaxOutsideOpensPerMinute, 0, 1000);

	// When pages last opened an address outside the viewer, for the whole process (a page that
	// floods window.open starts no more outside programs than the limit). A window of a minute, not
	// a budget that refills: the promise is a count of programs started in any minute, where a
	// budget of the same rate and burst would start nearly twice as many in one.
	bool TakeOutsideOpen(double Now)
	{
		// Shared by all pages of the process. There is no lock, so calls have to come from one
		// thread.
		static TArray<double> Opened;
		// Times later than Now are dropped as well, so a clock that jumped back cannot block pages
		// for long.
		Opened.RemoveAll([Now](double When) { return Now - When >= 60.0 || When > Now; });
		// With a limit of 3 and opens at 0, 20 and 40 s, a request at 50 s is refused, while one
		// at 61 s passes because the first has aged out. Refused requests are not recorded. A
		// limit of 0 refuses them all.
		if (Opened.Num() >= MaxOutsideOpensPerMinute.Get())
		{
			return false;
		}
		Opened.Add(Now);
		return true;
	}
}

int32 UVornicWebPageBridgeComponent::GetMaxOutsideOpensPerMinute()
{
	return VornicWebPageBridgeLocal::MaxOutsideOpensPerMinute.Get();
}

void UVornicWebPageBridgeComponent::JS_OpenUrl(const FString& Url)
{
	using namespace VornicWebPageBridgeLocal;
	if (Url.IsEmpty())
	{
		return;
	}
	// Addresses are logged without credentials: they may carry a page's tokens.
	const FString Shown = FPlatformHttp::GetUrlForLogging(Url);
	// Other schemes could start programs other than a web browser. A relative address is refused
	// too, as it has no scheme.
	const bool bWeb = Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
	if (!bWeb)
	{
		if (LoggedRefusals.First(TEXT("not a web address")))
		{
			UE_LOG(LogTemp, Warning, TEXT("A page asked to open %s: refused, only http and https addresses are opened (later refusals of this kind are not logged)"),
				*Shown);
		}
		return;
	}
	if (!FPlatformProcess::CanLaunchURL(*Url))
	{
		if (LoggedRefusals.First(TEXT("no opener")))
		{
			UE_LOG(LogTemp, Warning, TEXT("A page asked to open %s: there is no program that opens web addresses (later refusals of this kind are not logged)"), *Shown);
		}
		return;
	}
	// Asked last, so that addresses refused above use up none of the minute's allowance.
	if (!TakeOutsideOpen(FPlatformTime::Seconds()))
	{
		if (LoggedRefusals.First(TEXT("too many opens")))
		{
			UE_LOG(LogTemp, Warning, TEXT("A page asked to open %s: refused, pages open at most %d addresses a minute (later refusals of this kind are not logged)"),
				*Shown, GetMaxOutsideOpensPerMinute());
		}
		return;
	}
	UE_LOG(LogTemp, Log, TEXT("A page opens %s outside the viewer"), *Shown);
	FString Error;
	FPlatformProcess::LaunchURL(*Url, nullptr, &Error);
	if (!Error.IsEmpty())
	{
		// The system's message may repeat the address, so it is redacted too.
		UE_LOG(LogTemp, Warning, TEXT("Opening %s failed: %s"), *Shown, *FRedaction::Text(Error));
	}
}

// Begin and end name the same Slate widget, which tells the focus subsystem whose edit is meant.
// Nothing happens until the browser has built its widget.
void UVornicWebPageBridgeComponent::JS_FieldFocus(bool bFocused)
{
	const UWorld* World = GetWorld();
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	UVornicWorldFieldFocus* Focus = GameInstance ? GameInstance->GetSubsystem<UVornicWorldFieldFocus>() : nullptr;
	UVornicWebBrowser* Browser = BoundBrowser.Get();
	TSharedPtr<SWidget> Widget = Browser ? Browser->GetCachedWidget() : nullptr;
	if (!Focus || !Widget)
	{
		return;
	}
	if (bFocused)
	{
		Focus->BeginPageEdit(Widget);
	}
	else
	{
		Focus->EndPageEdit(Widget);
	}
}

void UVornicWebPageBridgeComponent::JS_Log(const FString& Message)
{
	// The cut to 1000 characters limits how much one call from a page can add to the log.
	UE_LOG(LogTemp, Verbose, TEXT("Page: %s"), *FRedaction::Text(Message.Left(1000)));
}

// The method names are all lower case because the shim calls them that way; renaming one breaks
// the page's side without a build error. The bridge is held weakly, so a page that calls after the
// component is gone has no effect.
void UVornicWebPageJSBridge::triggerevent(const FString& Id, const FString& Value, bool User)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		Owner->JS_TriggerEvent(Id, Value, User);
	}
}

void UVornicWebPageJSBridge::playanimation(const FString& Id, bool User)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		Owner->JS_PlayAnimation(Id, User);
	}
}

void UVornicWebPageJSBridge::setvariant(const FString& Id, const FString& VisibilitiesJson, bool User)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		Owner->JS_SetVariant(Id, VisibilitiesJson, User);
	}
}

void UVornicWebPageJSBridge::setvariablebyguid(const FString& Guid, const FString& Value, bool User)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		// The empty name marks this as a write by GUID; setvariablebyname does it the other way
		// round.
		Owner->JS_SetVariable(Guid, FString(), Value, User);
	}
}

void UVornicWebPageJSBridge::setvariablebyname(const FString& Name, const FString& Value, bool User)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		Owner->JS_SetVariable(FString(), Name, Value, User);
	}
}

void UVornicWebPageJSBridge::openurl(const FString& Url)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		Owner->JS_OpenUrl(Url);
	}
}

void UVornicWebPageJSBridge::fieldfocus(const FString& State)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		// The shim sends '1' on gaining focus and '0' on losing it.
		Owner->JS_FieldFocus(State.Equals(TEXT("1"), ESearchCase::IgnoreCase));
	}
}

void UVornicWebPageJSBridge::log(const FString& Message)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		Owner->JS_Log(Message);
	}
}

void UVornicWebPageJSBridge::hitmap(const FString& Report)
{
	UVornicWebPageBridgeComponent* Owner = Bridge.Get();
	// A report is dropped when nobody has bound the delegate.
	if (Owner && Owner->OnHitMap.IsBound())
	{
		Owner->OnHitMap.Execute(Report);
	}
}

void UVornicWebPageJSBridge::video(const FString& Id, const FString& Command, const FString& Argument)
{
	UVornicWebPageBridgeComponent* Owner = Bridge.Get();
	if (Owner && Owner->OnVideo.IsBound())
	{
		Owner->OnVideo.Execute(Id, Command, Argument);
	}
}

void UVornicWebPageJSBridge::testpressed(const FString& Ticket, const FString& Found)
{
	UVornicWebPageBridgeComponent* Owner = Bridge.Get();
	if (Owner && Owner->OnTestPressed.IsBound())
	{
		// The ticket is handed on unchanged, so the listener can match the answer to its question.
		Owner->OnTestPressed.Execute(Ticket, Found.Equals(TEXT("1"), ESearchCase::IgnoreCase));
	}
}

UVornicWebPageBridgeComponent* UVornicWebPageBridgeComponent::FindOn(const AActor* Actor)
{
	return IsValid(Actor) ? Actor->FindComponentByClass<UVornicWebPageBridgeComponent>() : nullptr;
}

// The authority registers its listeners and builds the copy; a client can only show its page what
// has replicated so far.
void UVornicWebPageBridgeComponent::FinalizeLoad()
{
	if (OwnerHasAuthority())
	{
		BuildVariableSnapshot();
	}
	else
	{
		PushVariablesToPage();
	}
}

// Unlike FinalizeLoad, this renews the values only and leaves the registered listeners alone.
void UVornicWebPageBridgeComponent::RefreshVariables()
{
	if (OwnerHasAuthority())
	{
		RefreshVariableSnapshot();
	}
	else
	{
		PushVariablesToPage();
	}
}

// Brings replicated values to the page on a client, where TickComponent returns before building
// anything.
void UVornicWebPageBridgeComponent::OnRep_Variables()
{
	PushVariablesToPage();
}

void UVornicWebPageBridgeComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!OwnerHasAuthority())
	{
		return;
	}
	const AVornicEventManager* Events = GetEventManager();
	// A different count shows that variables were added or removed, so the listeners have to be
	// registered anew.
	if (Events && Events->Variables.Num() != ListenedVariableCount)
	{
		BuildVariableSnapshot();
	}
	// Ten writes between two ticks cost one new copy and one script instead of ten.
	if (bVariablesDirty)
	{
		// Cleared before the refresh, so a change made during it is picked up by the next tick.
		bVariablesDirty = false;
		RefreshVariableSnapshot();
	}
}

void UVornicWebPageBridgeComponent::BuildVariableSnapshot()
{
	AVornicEventManager* Events = GetEventManager();
	if (!Events)
	{
		return;
	}
	// Remembered so that the tick does not rebuild again until the count changes.
	ListenedVariableCount = Events->Variables.Num();
	// The old handles go first, or a variable that is still in the list would notify this
	// component twice.
	for (const TPair<TWeakObjectPtr<UEventsVariable>, FDelegateHandle>& Listened : VariableListeners)
	{
		if (UEventsVariable* Variable = Listened.Key.Get())
		{
			Variable->Listeners.Remove(Listened.Value);
		}
	}
	VariableListeners.Reset();
	for (UEventsVariable* Variable : Events->Variables)
	{
		if (IsValid(Variable))
		{
			VariableListeners.Emplace(Variable, Variable->Listeners.AddUObject(this, &UVornicWebPageBridgeComponent::MarkVariablesDirty));
		}
	}
	RefreshVariableSnapshot();
}

void UVornicWebPageBridgeComponent::RefreshVariableSnapshot()
{
	const AVornicEventManager* Events = GetEventManager();
	if (!Events)
	{
		return;
	}
	// Built from scratch each time, so variables that no longer exist drop out.
	RepVariables.Reset();
	for (const UEventsVariable* Variable : Events->Variables)
	{
		// Template clones are not shown to pages.
		if (!IsValid(Variable) || Variable->bTemplateClone)
		{
			continue;
		}
		FVornicPageVariableEntry& Entry = RepVariables.AddDefaulted_GetRef();
		Entry.Guid = NormalisePageGuid(Variable->VariableGUID.Guid.ToString(EGuidFormats::DigitsWithHyphens));
		Entry.Name = Variable->Name;
		Entry.Value = Variable->ValueToString();
		Entry.Type = static_cast<uint8>(Variable->GetType());
	}
	PushVariablesToPage();
}

namespace VornicWebPageBridgeLocal
{
	// Digits with an optional sign and at most one decimal point, and at least one digit.
	bool IsPlainNumber(const FString& Text)
	{
		// The text goes into the script without quotes, so only digits, a leading sign and one
		// point may pass. "-3.5" is accepted; "1e5", "nan", "." and an empty text are not.
		int32 Digits = 0;
		bool bPoint = false;
		for (int32 Index = 0; Index < Text.Len(); ++Index)
		{
			const TCHAR C = Text[Index];
			if (C >= TEXT('0') && C <= TEXT('9'))
			{
				++Digits;
			}
			else if ((C == TEXT('-') || C == TEXT('+')) && Index == 0)
			{
			}
			else if (C == TEXT('.') && !bPoint)
			{
				bPoint = true;
			}
			else
			{
				return false;
			}
		}
		return Digits > 0;
	}

	void AppendPageVariable(FString& Out, const FString& Key, const FString& Literal)
	{
		// Writes a pair such as 'speed':1.5, with a comma behind it. A trailing comma is allowed
		// in a script object, so the last pair needs no special case.
		Out += TEXT('\'');
		VornicWebPageBridgeEscape::AppendEscaped(Out, Key);
		Out += TEXT("':");
		Out += Literal;
		Out += TEXT(',');
	}
}

FString UVornicWebPageBridgeComponent::BuildVariablesScript(const TArray<FVornicPageVariableEntry>& Entries)
{
	FString ByGuid;
	FString ByName;
	// About 24 characters of keys and syntax per entry besides the texts.
	ByGuid.Reserve(Entries.Num() * 64);
	ByName.Reserve(Entries.Num() * 32);
	FString Literal;
	for (const FVornicPageVariableEntry& Entry : Entries)
	{
		// For types 2, 3 and 4, "12" reaches the page as the number 12, whereas "12px" is quoted
		// and arrives as a string. The shim relies on real numbers here when it turns a boolean
		// into 1 or 0.
		const bool bNumeric = (Entry.Type == 2 || Entry.Type == 3 || Entry.Type == 4) && VornicWebPageBridgeLocal::IsPlainNumber(Entry.Value);
		Literal.Reset();
		if (bNumeric)
		{
			Literal += Entry.Value;
		}
		else
		{
			Literal += TEXT('\'');
			VornicWebPageBridgeEscape::AppendEscaped(Literal, Entry.Value);
			Literal += TEXT('\'');
		}
		// A variable without a GUID or a name is left out of that table only. If two share a name,
		// the later one wins in the page.
		if (!Entry.Guid.IsEmpty())
		{
			VornicWebPageBridgeLocal::AppendPageVariable(ByGuid, Entry.Guid, Literal);
		}
		if (!Entry.Name.IsEmpty())
		{
			VornicWebPageBridgeLocal::AppendPageVariable(ByName, Entry.Name, Literal);
		}
	}
	// Replaces both tables whole, so removed variables vanish and values the page wrote only on
	// its side give way to the replicated ones.
	return TEXT("window.__vornicVars={byGuid:{") + ByGuid + TEXT("},byName:{") + ByName + TEXT("}};");
}

void UVornicWebPageBridgeComponent::PushVariablesToPage()
{
	// With no page attached nothing is lost: RepVariables keeps the values and PageLoaded pushes
	// them later.
	if (RunScript.IsBound())
	{
		RunScript.Execute(BuildVariablesScript(RepVariables));
	}
}
