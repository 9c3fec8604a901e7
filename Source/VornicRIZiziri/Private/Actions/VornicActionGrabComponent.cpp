#include "Actions/VornicActionGrabComponent.h"

UVornicActionGrabComponent::UVornicActionGrabComponent()
{
}
