#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"

AVornicWebBrowserGUIActor::AVornicWebBrowserGUIActor()
{
	bReplicates = true;
}

void AVornicWebBrowserGUIActor::Clients_Destroy_Implementation()
{
	Destroy();
}
