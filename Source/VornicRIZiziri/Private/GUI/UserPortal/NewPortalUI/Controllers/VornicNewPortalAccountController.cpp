#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAccountController.h"
