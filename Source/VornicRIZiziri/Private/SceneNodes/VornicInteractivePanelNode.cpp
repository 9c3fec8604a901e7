/*
 * Shows a node's HTML as an interactive panel in the world, through a separate GUI actor attached
 * to the node. BuildFinalHtml turns the authored HTML into the page that is loaded, with local
 * links removed and bridge scripts added. FixPanelTransform is the one place that sets the panel's
 * transform, page size and raster scale; it always starts from the node's transform and records
 * the inputs it used. Tick and the visibility overrides compare against those records and call it
 * again when something has changed. Panels under a mask node can also be stretched to fill the
 * player's view.
 */
#include "SceneNodes/VornicInteractivePanelNode.h"

#include "Camera/CameraComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicInteractivePanelGUIActor.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "HAL/IConsoleManager.h"
#include "Math/ScaleMatrix.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "StereoRendering.h"

namespace
{
	// Read again on each CurrentHUDFit call, so switching it at run time changes the fit and the
	// next tick of a visible panel lays it out anew.
	TAutoConsoleVariable<int32> CVarHUDPanelFillScreen(TEXT("Vornic.HUDPanelFillScreen"), 1,
		TEXT("A HUD interactive panel covers the whole view at its authored distance, stretched to the screen's aspect. 0 off, 1 on."));

	// Keeps the panel's background see-through so that only the page's own content shows.
	const TCHAR* const TransparentStyle =
		TEXT("<style>html,body,.canvas-container,.canvas:not([data-own-bg]){background:transparent !important}.canvas{border:none !important;box-shadow:none !important}</style>");

	// Reports where the page has controls, so that the panel takes pointer input only there and the
	// scene behind stays clickable. Timers only: an off-screen page never runs animation frames.
	const TCHAR* const HitMapScript =
		TEXT("<script>(function(){var last=null,pending=false;")
		TEXT("var sel='button, a, input, select, textarea, [onclick]';")
		TEXT("function controls(){var l=Array.prototype.slice.call(document.querySelectorAll(sel));")
		TEXT("Array.prototype.forEach.call(document.querySelectorAll('[data-editable=\"1\"],[data-vornic-video]'),function(e){if(l.indexOf(e)<0){l.push(e);}});return l;}")
		TEXT("function report(){pending=false;var o=window.ue&&window.ue.vornicpage;if(!o||!o.hitmap){return;}")
		TEXT("var parts=[];controls().forEach(function(e){var r=e.getBoundingClientRect();if(r.width<=0||r.height<=0){return;}")
		TEXT("var s=window.getComputedStyle(e);if(s.visibility==='hidden'||s.pointerEvents==='none'){return;}")
		TEXT("parts.push(Math.round(r.left),Math.round(r.top),Math.round(r.right),Math.round(r.bottom));});")
		TEXT("var t=window.innerWidth+','+window.innerHeight+';'+parts.join(',');if(t!==last){last=t;o.hitmap(t);}}")
		TEXT("function schedule(){if(!pending){pending=true;setTimeout(report,0);}}")
		TEXT("new MutationObserver(schedule).observe(document.documentElement,{subtree:true,childList:true,attributes:true,characterData:true});")
		TEXT("window.addEventListener('load',schedule);window.addEventListener('resize',schedule);schedule();setInterval(report,500);")
		TEXT("})();</script>");

	// Videos play in the viewer's own player, drawn over the page: the page hands each one over and
	// the viewer reports their state back through window.__vornicVideoState.
	const TCHAR* const VideoScript =
		TEXT("<script>(function(){")
		TEXT("var P={play:'M8 5v14l11-7z',pause:'M6 5h4v14H6zM14 5h4v14h-4z',sound:'M3 9h4l5-5v16l-5-5H3zM15 9h2v6h-2zM19 6h2v12h-2z',")
		TEXT("mute:'M3 9h4l5-5v16l-5-5H3zM15.4 8L14 9.4l2.6 2.6L14 14.6l1.4 1.4 2.6-2.6 2.6 2.6 1.4-1.4-2.6-2.6 2.6-2.6L20.6 8 18 10.6z'};")
		TEXT("var page=Math.random().toString(36).slice(2),n=0,boxes={},areas={},state={};")
		TEXT("function send(id,c,a){var o=window.ue&&window.ue.vornicpage;if(o&&o.video){o.video(String(id),c,String(a));}}")
		TEXT("function icon(p){return '<svg width=\"24\" height=\"24\" viewBox=\"0 0 24 24\"><path fill=\"white\" d=\"'+p+'\"/></svg>';}")
		TEXT("var vid=/\\.(mp4|m4v|mov|webm|ogv|ogg)(\\?|#|$)/i;")
		TEXT("function copy(from,to){if(from.className){to.className=from.className;}var st=from.getAttribute('style');if(st){to.setAttribute('style',st);}if(from.id){to.id=from.id;}}")
		TEXT("function frames(){Array.prototype.forEach.call(document.querySelectorAll('iframe'),function(f){var s=f.getAttribute('src')||'';if(!vid.test(s)){return;}")
		TEXT("var v=document.createElement('video');copy(f,v);v.src=s;v.controls=true;v.setAttribute('playsinline','');f.parentNode.replaceChild(v,f);});}")
		TEXT("function source(v){if(v.currentSrc){return v.currentSrc;}if(v.getAttribute('src')){return v.getAttribute('src');}var c=v.querySelector('source');return c?c.getAttribute('src')||'':'';}")
		TEXT("function unavailable(v){var b=document.createElement('div');copy(v,b);b.textContent='Video unavailable';v.parentNode.replaceChild(b,v);}")
		TEXT("function bridge(){var o=window.ue&&window.ue.vornicpage;return o&&o.video?o:null;}")
		TEXT("function take(v){if(v.__vornicVideo||!v.parentNode||!bridge()){return;}var s=source(v);if(!s){return;}")
		TEXT("var id=page+':'+(++n);v.__vornicVideo=id;if(!/^https?:/i.test(s)){unavailable(v);return;}")
		TEXT("var b=document.createElement('div');copy(v,b);b.setAttribute('data-vornic-video',id);")
		TEXT("b.style.background='black';b.style.display='flex';b.style.flexDirection='column';")
		TEXT("var spot=document.createElement('div');spot.style.flex='1';spot.style.position='relative';")
		TEXT("var badge=document.createElement('div');badge.style.cssText='position:absolute;left:50%;top:50%;width:56px;height:56px;margin:-28px;border-radius:50%;background:rgba(0,0,0,0.5);display:flex;align-items:center;justify-content:center';badge.innerHTML=icon(P.play);")
		TEXT("var note=document.createElement('div');note.textContent='Video unavailable';note.style.cssText='display:none;color:white;position:absolute;left:0;right:0;top:50%;text-align:center';")
		TEXT("spot.appendChild(badge);spot.appendChild(note);b.appendChild(spot);")
		TEXT("var e={box:b,spot:spot,badge:badge,note:note,drag:false,muted:!!(v.muted||v.defaultMuted)};")
		TEXT("spot.addEventListener('click',function(){toggle(id);});")
		TEXT("if(v.controls){var bar=document.createElement('div');bar.style.cssText='height:36px;display:flex;align-items:center;gap:6px';")
		TEXT("var pb=document.createElement('button');pb.innerHTML=icon(P.play);pb.addEventListener('click',function(){toggle(id);});")
		TEXT("var sl=document.createElement('input');sl.type='range';sl.min=0;sl.max=1000;sl.value=0;sl.style.flex='1';")
		TEXT("sl.addEventListener('input',function(){e.drag=true;});sl.addEventListener('change',function(){e.drag=false;var d=(state[id]||[])[2]||0;if(d>0){send(id,'seek',d*sl.value/1000);}});")
		TEXT("var lb=document.createElement('span');lb.textContent='0:00';lb.style.color='white';")
		TEXT("var mb=document.createElement('button');mb.innerHTML=icon(P.sound);mb.addEventListener('click',function(){var m=state[id]?state[id][3]:e.muted;send(id,'mute',m?'0':'1');});")
		TEXT("bar.appendChild(pb);bar.appendChild(sl);bar.appendChild(lb);bar.appendChild(mb);b.appendChild(bar);e.pb=pb;e.sl=sl;e.lb=lb;e.mb=mb;}")
		TEXT("boxes[id]=e;var f=[];if(v.autoplay){f.push('autoplay');}if(v.loop){f.push('loop');}if(e.muted){f.push('muted');}")
		TEXT("v.parentNode.replaceChild(b,v);send(id,'open',f.join(',')+';'+s);schedule();}")
		TEXT("function toggle(id){var s=state[id]||[];if(s[4]===2){return;}send(id,s[0]?'pause':'play','');}")
		TEXT("function last(v){var l=null;Array.prototype.forEach.call(v.children,function(c){if(c.tagName==='SOURCE'){l=c;}});return l;}")
		TEXT("function failed(v){return (v.error&&(v.error.code===3||v.error.code===4))||v.networkState===3;}")
		TEXT("function takeFailed(){Array.prototype.forEach.call(document.querySelectorAll('video'),function(v){if(failed(v)){take(v);}});}")
		TEXT("function time(t){t=Math.max(0,Math.floor(t||0));var s=t%60;return Math.floor(t/60)+':'+(s<10?'0':'')+s;}")
		TEXT("function report(){pending=false;Object.keys(boxes).forEach(function(id){var e=boxes[id];")
		TEXT("if(!document.contains(e.box)){delete boxes[id];delete areas[id];send(id,'close','');return;}")
		TEXT("var r=e.spot.getBoundingClientRect();var a=(r.width>0&&r.height>0&&e.box.offsetParent!==null&&window.getComputedStyle(e.spot).visibility!=='hidden')?[Math.round(r.left),Math.round(r.top),Math.round(r.right),Math.round(r.bottom)].join(','):'0,0,0,0';")
		TEXT("var t=window.innerWidth+','+window.innerHeight+';'+a;if(areas[id]!==t){areas[id]=t;send(id,'area',t);}});}")
		TEXT("var pending=false;function schedule(){if(!pending){pending=true;setTimeout(report,0);}}")
		TEXT("window.__vornicVideoState=function(all){Object.keys(all||{}).forEach(function(id){var s=all[id];state[id]=s;var e=boxes[id];if(!e){return;}")
		TEXT("e.badge.style.display=(s[5]||s[4]===2)?'none':'flex';e.note.style.display=s[4]===2?'block':'none';")
		TEXT("if(e.pb){e.pb.innerHTML=icon(s[0]?P.pause:P.play);}if(e.mb){e.mb.innerHTML=icon(s[3]?P.mute:P.sound);}")
		TEXT("if(e.sl&&!e.drag&&s[2]>0){e.sl.value=Math.round(1000*s[1]/s[2]);}if(e.lb){e.lb.textContent=time(s[1])+' / '+time(s[2]);}});};")
		TEXT("send(page,'page','');frames();takeFailed();")
		TEXT("document.addEventListener('error',function(ev){var t=ev.target;if(t&&t.tagName==='VIDEO'){if(failed(t)){take(t);}}else if(t&&t.tagName==='SOURCE'&&t.parentNode&&t.parentNode.tagName==='VIDEO'&&last(t.parentNode)===t){take(t.parentNode);}},true);")
		TEXT("new MutationObserver(function(){frames();schedule();}).observe(document.documentElement,{subtree:true,childList:true,attributes:true,attributeFilter:['style','class','src','hidden']});")
		TEXT("window.addEventListener('resize',schedule);setInterval(report,500);")
		TEXT("})();</script>");

	// Removes the opening tags of elements whose quoted Attribute names a local file: the panel's page
	// cannot reach the document's files. Web addresses, data and protocol-relative links stay, except
	// with bSecureOnly, where only https and data addresses stay (a protocol-relative one would be
	// fetched over plain http from the page's local address).
	void RemoveLocalElements(FString& Html, const TCHAR* Tag, const TCHAR* Attribute, bool bSecureOnly)
	{
		const int32 AttributeLen = FCString::Strlen(Attribute);
		int32 From = 0;
		while (From < Html.Len())
		{
			// The tag is matched by its opening characters only, without regard to case, and the
			// element is taken to end at the next closing bracket.
			const int32 Start = Html.Find(Tag, ESearchCase::IgnoreCase, ESearchDir::FromStart, From);
			if (Start == INDEX_NONE)
			{
				return;
			}
			const int32 End = Html.Find(TEXT(">"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Start);
			if (End == INDEX_NONE)
			{
				// A tag that never closes is left in place, and the scan stops there.
				return;
			}
			const FString Element = Html.Mid(Start, End + 1 - Start);
			bool bLocal = false;
			const int32 At = Element.Find(Attribute, ESearchCase::IgnoreCase);
			if (At != INDEX_NONE)
			{
				// Attribute includes its equals sign, so this lands just after it; whitespace
				// before the opening quote is allowed.
				int32 I = At + AttributeLen;
				while (I < Element.Len() && FChar::IsWhitespace(Element[I]))
				{
					++I;
				}
				if (I < Element.Len() && (Element[I] == TEXT('"') || Element[I] == TEXT('\'')))
				{
					const TCHAR Quote = Element[I];
					const int32 Close = Element.Find(FString(1, &Quote), ESearchCase::CaseSensitive, ESearchDir::FromStart, I + 1);
					// An empty value does not count as local, and neither does a missing or
					// unquoted one, so those elements stay.
					if (Close != INDEX_NONE && Close > I + 1)
					{
						const FString Value = Element.Mid(I + 1, Close - I - 1);
						const bool bPlainWeb = Value.StartsWith(TEXT("http:"), ESearchCase::IgnoreCase) || Value.StartsWith(TEXT("//"));
						bLocal = !Value.StartsWith(TEXT("https:"), ESearchCase::IgnoreCase) && !Value.StartsWith(TEXT("data:"), ESearchCase::IgnoreCase) &&
								 (bSecureOnly || !bPlainWeb);
					}
				}
			}
			if (bLocal)
			{
				Html.RemoveAt(Start, Element.Len());
				// The text after the removed element has moved up to Start, so the scan resumes
				// there; going on from End would skip elements.
				From = Start;
			}
			else
			{
				From = End + 1;
			}
		}
	}

	// The tolerance keeps rounding noise in a component's scale from causing a new layout every
	// frame.
	bool Differs(const FVector& A, const FVector& B) { return !A.Equals(B, 0.0001); }
}

bool FVornicHUDFit::IsEmpty() const
{
	// All three parts must be unset. A fit whose camera has been destroyed is not empty while it
	// still holds a viewport size or an angle.
	return !Camera.IsValid() && ViewportSize == FIntPoint(0, 0) && FOV == 0.f;
}

bool FVornicHUDFit::operator==(const FVornicHUDFit& Other) const
{
	// A destroyed camera compares as null, so a fit recorded with it no longer equals one with a
	// live camera. The angle is compared exactly, which makes even a slow zoom refit the panel on
	// every step.
	return Camera.Get() == Other.Camera.Get() && ViewportSize == Other.ViewportSize && FOV == Other.FOV;
}

AVornicInteractivePanelNode::AVornicInteractivePanelNode()
{
	PrimaryActorTick.bCanEverTick = true;
	// This group runs after the player cameras have been updated, so a head-up panel is fitted to
	// the current frame's view and not to the previous one.
	PrimaryActorTick.TickGroup = TG_PostUpdateWork;
	bReplicates = true;
	PageBridge = CreateDefaultSubobject<UVornicWebPageBridgeComponent>(TEXT("PageBridge"));
	// Scripts the bridge sends through this delegate end up in RunPageScript, which drops them
	// while there is no GUI actor.
	PageBridge->RunScript.BindUObject(this, &AVornicInteractivePanelNode::RunPageScript);
}

void AVornicInteractivePanelNode::RunPageScript(const FString& Script)
{
	if (IsValid(PanelGUIActor))
	{
		PanelGUIActor->ExecuteJavascript(Script);
	}
}

void AVornicInteractivePanelNode::HandlePageLoaded()
{
	if (PageBridge)
	{
		PageBridge->PageLoaded(true);
	}
}

void AVornicInteractivePanelNode::BeginPlay()
{
	Super::BeginPlay();
	EnsureGUIActor();
}

void AVornicInteractivePanelNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (IsValid(PanelGUIActor))
	{
		// The GUI actor is only attached to this node, and attached actors are not destroyed along
		// with their parent, so it has to be removed here.
		PanelGUIActor->Destroy();
	}
	PanelGUIActor = nullptr;
}

bool AVornicInteractivePanelNode::IsInMask() const
{
	// The walk starts at the parent, so only nodes above this one count, at any depth.
	for (const AVornicTransformNode* Node = GetParentNode(); Node; Node = Node->GetParentNode())
	{
		if (Node->IsA<AVornicVRMaskNode>())
		{
			return true;
		}
	}
	return false;
}

void AVornicInteractivePanelNode::EnsureGUIActor()
{
	UWorld* World = GetWorld();
	// Both BeginPlay and FinalizeLoad call this, and whichever comes first spawns the actor; later
	// calls return here. A dedicated server draws nothing and gets no panel.
	if (IsValid(PanelGUIActor) || !World || GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	FActorSpawnParameters Params;
	// The owner is null when the local controller is missing or of another class, and the panel is
	// spawned all the same.
	Params.Owner = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	PanelGUIActor = World->SpawnActor<AVornicInteractivePanelGUIActor>(Params);
	if (!PanelGUIActor)
	{
		return;
	}
	USceneComponent* PanelRoot = PanelGUIActor->GetRootComponent();
	PanelRoot->SetRelativeScale3D(FVector(0.001f));
	PanelRoot->SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
	// Location and rotation snap to the node, while the panel keeps its own scale.
	// FixPanelTransform then works out the final scale from the node.
	PanelGUIActor->AttachToActor(this, FAttachmentTransformRules::SnapToTargetNotIncludingScale);
	PanelRoot->SetMobility(EComponentMobility::Movable);
	PanelGUIActor->Init(this, IsInMask(), BuildFinalHtml());
	FixPanelTransform();
}

void AVornicInteractivePanelNode::FinalizeLoad()
{
	EnsureGUIActor();
	if (IsValid(PanelGUIActor))
	{
		// The mask state is read again here, as the node may have been given its parents after the
		// actor was spawned. The HTML is left empty because the page goes through LoadHTML below.
		PanelGUIActor->Init(this, IsInMask(), FString());
		PanelGUIActor->ShowPanel(true);
		// Later FinalizeLoad calls skip the load, so a page that is already open is not started
		// over.
		if (!bHtmlLoaded)
		{
			PanelGUIActor->LoadHTML(BuildFinalHtml());
			bHtmlLoaded = true;
		}
		FixPanelTransform();
	}
	if (PageBridge)
	{
		PageBridge->FinalizeLoad();
	}
	Super::FinalizeLoad();
}

void AVornicInteractivePanelNode::HideGUIActor()
{
	Super::HideGUIActor();
	if (IsValid(PanelGUIActor))
	{
		// This flag belongs to the actor and is separate from the component visibility that
		// FollowNodeVisibility sets, so showing the node again does not clear it.
		PanelGUIActor->SetActorHiddenInGame(true);
	}
}

bool AVornicInteractivePanelNode::NodeScaleChanged() const
{
	const USceneComponent* Root = GetRootComponent();
	return Root && Differs(Root->GetComponentScale(), LastNodeScale);
}

void AVornicInteractivePanelNode::FollowNodeVisibility()
{
	if (IsValid(PanelGUIActor) && PanelGUIActor->GetRootComponent() && GetRootComponent())
	{
		// Takes the node root's resulting state and not the caller's argument, which is why both
		// overrides call Super first. The panel's child components are not changed by this call.
		PanelGUIActor->GetRootComponent()->SetVisibility(GetRootComponent()->IsVisible(), false);
		// Tick does nothing while the node is hidden, so a scale changed in that time is caught up
		// with here.
		if (NodeScaleChanged())
		{
			FixPanelTransform();
		}
	}
}

void AVornicInteractivePanelNode::SetVisibility(bool bVisible, bool bPropagate)
{
	Super::SetVisibility(bVisible, bPropagate);
	FollowNodeVisibility();
}

void AVornicInteractivePanelNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	Super::SetViewerVisibility(bVisible, bPropagate, bPropagateFlag);
	FollowNodeVisibility();
}

AVornicTransformNode* AVornicInteractivePanelNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	if (AVornicInteractivePanelNode* Panel = Cast<AVornicInteractivePanelNode>(Copy))
	{
		// The copy takes the authored HTML, not the built page, so the scripts are not injected
		// twice. It gets a GUI actor of its own.
		Panel->Html = Html;
		Panel->PanelSize = PanelSize;
	}
	return Copy;
}

AVornicTransformNode* AVornicInteractivePanelNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicInteractivePanelNode>() : nullptr;
}

FString AVornicInteractivePanelNode::BuildFinalHtml() const
{
	// Works on a copy so that Html stays as authored. Local elements go before the injection,
	// which keeps the added scripts out of the scan.
	FString Page = Html;
	RemoveLocalElements(Page, TEXT("<link"), TEXT("href="), false);
	// Scripts from the web load over https only.
	RemoveLocalElements(Page, TEXT("<script"), TEXT("src="), true);
	// The hit map goes to the native side as text: "1000,500;10,20,110,60" is a page of 1000 x 500
	// with one control from (10,20) to (110,60). It is sent again only when the text changes. The
	// boxes that replace videos carry the data-vornic-video attribute, which puts them in the hit
	// map as controls, so the two scripts must agree on that name.
	const FString Injection = UVornicWebPageBridgeComponent::ShimHtml() + TransparentStyle + TEXT("\n") + HitMapScript + TEXT("\n") + VideoScript;
	// The video script hands over a video only once the page itself has failed to play it. States
	// come back as arrays indexed by position: with time 30 at index 1 and duration 120 at index
	// 2, the slider of 0 to 1000 moves to 250 and the label reads "0:30 / 2:00". Their order must
	// match what the script reads.
	UVornicWebPageBridgeComponent::InjectIntoHead(Page, Injection);
	return Page;
}

FVornicHUDFit AVornicInteractivePanelNode::CurrentHUDFit() const
{
	// Each check that fails returns a fit without a camera, which callers take to mean that the
	// panel keeps its authored size.
	if (CVarHUDPanelFillScreen.GetValueOnGameThread() == 0 || !IsInMask())
	{
		return {};
	}
	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
	// A stereo view has no single flat screen to fill, so the panel stays as authored.
	if (Stereo && Stereo->IsStereoEnabled())
	{
		return {};
	}
	const UWorld* World = GetWorld();
	APlayerController* Controller = VornicLocalPlayer::GetController(World);
	const APlayerCameraManager* Manager = Controller ? Controller->PlayerCameraManager : nullptr;
	const USceneComponent* Root = GetRootComponent();
	if (!Manager || !Root)
	{
		return {};
	}
	UCameraComponent* Camera = nullptr;
	// Finds the nearest camera component above the node in the attachment chain, which is separate
	// from the node parents that IsInMask walks.
	for (USceneComponent* Parent = Root->GetAttachParent(); Parent; Parent = Parent->GetAttachParent())
	{
		if (UCameraComponent* Found = Cast<UCameraComponent>(Parent))
		{
			Camera = Found;
			break;
		}
	}
	// The camera must belong to what the local player is looking through; a panel attached to some
	// other actor's camera is not stretched to this screen.
	if (!Camera || Camera->GetOwner() != Controller->GetViewTarget())
	{
		return {};
	}
	int32 SizeX = 0;
	int32 SizeY = 0;
	Controller->GetViewportSize(SizeX, SizeY);
	if (SizeX <= 0 || SizeY <= 0)
	{
		return {};
	}
	FVornicHUDFit Fit;
	Fit.Camera = Camera;
	Fit.ViewportSize = FIntPoint(SizeX, SizeY);
	// The angle comes from the camera manager, so it is the one the view really uses, even when
	// that differs from the camera component's own setting.
	Fit.FOV = Manager->GetFOVAngle();
	return Fit;
}

void AVornicInteractivePanelNode::FixPanelTransform()
{
	USceneComponent* NodeRoot = GetRootComponent();
	USceneComponent* PanelRoot = IsValid(PanelGUIActor) ? PanelGUIActor->GetRootComponent() : nullptr;
	if (!PanelRoot || !NodeRoot)
	{
		return;
	}
	// A node placed or scaled with non-finite numbers leaves the panel's page as it was.
	const FTransform& NodeWorld = NodeRoot->GetComponentTransform();
	if (NodeWorld.ContainsNaN() || !FMath::IsFinite(NodeWorld.GetScale3D().GetAbsMax()) || !FMath::IsFinite(NodeWorld.GetLocation().GetAbsMax()))
	{
		return;
	}
	// The panel's X axis is the node's Z axis, its Y the node's X and its Z the node's Y. The matrix
	// product keeps each axis's own length under the node's non-uniform scale.
	const FMatrix Axes(FPlane(0, 0, 1, 0), FPlane(1, 0, 0, 0), FPlane(0, 1, 0, 0), FPlane(0, 0, 0, 1));
	// Row vectors multiply from left to right: shrink by 0.001, swap the axes, then apply the
	// node. A node scaled (300, 100, 1) gives a panel scale of (0.001, 0.3, 0.1). The factor makes
	// 1000 page units span one unit of the node.
	const FMatrix Local = FScaleMatrix(FVector(0.001)) * Axes;
	FTransform Panel(Local * NodeRoot->GetComponentTransform().ToMatrixWithScale());
	// The engine refuses to move a component at run time that is not movable, so this has to come
	// before SetWorldTransform.
	if (PanelRoot->Mobility != EComponentMobility::Movable)
	{
		PanelRoot->SetMobility(EComponentMobility::Movable);
	}

	// A head-up panel covers the whole view at its depth.
	const FVornicHUDFit Fit = CurrentHUDFit();
	if (UCameraComponent* Camera = Fit.Camera.Get())
	{
		const FVector Eye = Camera->GetComponentLocation();
		const FVector Forward = Camera->GetForwardVector();
		// Depth is measured along the view direction, so a sideways offset of the node does not
		// count and is dropped when the panel is centred below.
		const double Depth = FVector::DotProduct(Panel.GetLocation() - Eye, Forward);
		APlayerController* Controller = VornicLocalPlayer::GetController(GetWorld());
		FVector RayOrigin;
		FVector RayDirection;
		// A panel behind the eye or within one unit of it is not fitted. Screen position (0,0) is
		// the top left corner, and the ray through it describes half the view in each direction.
		if (Depth > 1.0 && Controller && Controller->PlayerCameraManager && Controller->DeprojectScreenPositionToWorld(0.f, 0.f, RayOrigin, RayDirection))
		{
			const FVector Ray = Controller->PlayerCameraManager->GetCameraRotation().UnrotateVector(RayDirection);
			// In camera space X points forward. The check keeps the divisions below away from
			// zero.
			if (Ray.X > 0.0001)
			{
				Panel.SetLocation(Eye + Forward * Depth);
				const FVector Scale = Panel.GetScale3D();
				// With a 90 degree horizontal view at 16:9, the ratios are 1 and 0.5625. At depth
				// 100 the view is 200 x 112.5 units, so the scales are 0.2 and 0.1125 for a panel
				// 1000 units long on each side.
				Panel.SetScale3D(FVector(Scale.X, FMath::Abs(Ray.Y / Ray.X) * Depth * 2.0 / 1000.0, FMath::Abs(Ray.Z / Ray.X) * Depth * 2.0 / 1000.0));
			}
		}
	}
	LastHUDFit = Fit;
	PanelRoot->SetWorldTransform(Panel);
	// NodeScaleChanged compares against this value; without it each tick would lay the panel out
	// again.
	LastNodeScale = NodeRoot->GetComponentScale();

	UWidgetComponent* Widget = PanelGUIActor->GetWidgetComponent();
	if (!Widget)
	{
		return;
	}
	// The page's layout keeps the panel's aspect, its longer side 1000 pixels.
	const FVector World = PanelRoot->GetComponentScale();
	const double Y = World.Y;
	const double Z = World.Z;
	// A flat panel gives a square page.
	const bool bUsable = FMath::IsFinite(Y) && FMath::IsFinite(Z) && Y >= 1e-8 && Z >= 1e-8;
	if (!bUsable)
	{
		Raster.BaseSize = FVector2D(1000.0, 1000.0);
	}
	else if (Y > Z)
	{
		// A panel scale of 0.3 by 0.1 gives a page of 1000 x 333, rounded down to whole pixels.
		Raster.BaseSize = FVector2D(1000.0, FMath::FloorToDouble(Z * 1000.0 / Y));
	}
	else
	{
		Raster.BaseSize = FVector2D(FMath::FloorToDouble(Y * 1000.0 / Z), 1000.0);
	}
	// A fitted panel faces the screen directly, so the viewport width is enough to choose its
	// raster scale. Other panels pass their transform to Next, so the world transform has to be
	// set before this point.
	const float Scale = Fit.Camera.IsValid() ? Raster.Fitted(double(Fit.ViewportSize.X))
											 : Raster.Next(*Widget, PanelRoot->GetComponentTransform(), FVector2D(1000.0, 1000.0));
	const FVector2D Draw = Raster.DrawSize(Scale);
	const FVector2D Current = Widget->GetDrawSize();
	// Resizing the widget is skipped when neither the draw size nor the scale has changed, so a
	// layout caused only by movement does not touch it.
	if (FMath::Abs(Draw.X - Current.X) > 0.0001 || FMath::Abs(Draw.Y - Current.Y) > 0.0001 || Scale != Raster.LastScale)
	{
		PanelGUIActor->SetWidgetComponentsSize(Draw, Scale);
		Raster.Applied(Scale, GetWorld()->GetRealTimeSeconds());
	}
	// The panel keeps its size in the world whatever the raster scale.
	const FVector2D Raster2D = Raster.ScaleFor(*Widget, Draw);
	if (bUsable && Raster2D.X > 0.0 && Raster2D.Y > 0.0)
	{
		// If the raster is 2000 wide, a Y scale of 0.3 becomes 0.15, and 2000 x 0.15 is still 300
		// units. This overwrites the scale set above, so each layout must begin from the node's
		// transform or the corrections would add up.
		PanelRoot->SetWorldScale3D(FVector(1.0, Y * 1000.0 / Raster2D.X, Z * 1000.0 / Raster2D.Y));
	}
}

void AVornicInteractivePanelNode::Tick(float DeltaTime)
{
	Super::Tick(DeltaTime);
	if (!IsNodeVisible() || !IsValid(PanelGUIActor) || !PanelGUIActor->GetRootComponent())
	{
		return;
	}
	const FVornicHUDFit Fit = CurrentHUDFit();
	UWidgetComponent* Widget = PanelGUIActor->GetWidgetComponent();
	// A layout is due when the node was rescaled, when the view's camera, size or angle changed,
	// or when Raster reports that a draw size has arrived at the widget.
	bool bRefit = NodeScaleChanged() || Fit != LastHUDFit || (Widget && Raster.DrawSizeArrived(*Widget));
	if (!bRefit && Widget && !Fit.Camera.IsValid())
	{
		// Asked only when nothing else calls for a layout, and never for a fitted panel, whose
		// raster scale does not come from Next. A changed result means the panel should be drawn
		// at another resolution.
		bRefit = Raster.Next(*Widget, PanelGUIActor->GetRootComponent()->GetComponentTransform(), FVector2D(1000.0, 1000.0)) != Raster.LastScale;
	}
	if (bRefit)
	{
		FixPanelTransform();
	}
}
