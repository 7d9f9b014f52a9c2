// Placeholder until the decoders land.
