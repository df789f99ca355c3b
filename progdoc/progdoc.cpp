// Program document model.
