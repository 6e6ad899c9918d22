// The resources a program handed over, on both sides.
#include "platform/Resources.h"

#include "ResourcesSide.h"

namespace platform {

namespace {

ResourceTables& Tables() {
    static ResourceTables tables;
    return tables;
}

MessageBoxTexts& Buttons() {
    static MessageBoxTexts buttons;
    return buttons;
}

} // namespace

void UseResources(const ResourceTables& tables, const MessageBoxTexts& buttons) {
    Tables() = tables;
    Buttons() = buttons;
    side::ResourcesHandedOver();
}

const ResourceTables& ResourcesInUse() {
    return Tables();
}

const MessageBoxTexts& MessageBoxTextIds() {
    return Buttons();
}

} // namespace platform
