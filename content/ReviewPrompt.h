#pragma once

namespace content {

// Offers the review prompt a second after the delivery task completes, once per
// installation. Call after the level mechanisms are built.
void OfferReviewOnDelivery();

// The prompt itself (built when offered): the panel with the character, "Rate" and "Later".
void BuildReviewPrompt();

} // namespace content
